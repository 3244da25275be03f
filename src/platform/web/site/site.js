// The service worker, so that the game starts and plays with no network after one visit: registered once the title
// is playable, so that nothing it fetches comes before the title's own files. Not for scripted runs, which test
// the build as served, unless they ask for it (&worker=1).
'use strict';
(() => {
  const params = new URLSearchParams(location.search);
  if (!('serviceWorker' in navigator) || (params.has('script') && !params.has('worker'))) return;
  const register = () => {
    // The worker keeps the images this page draws (the tier and format it chose) and the sounds it plays, then
    // the other tier; each start asks for its own, so that a start at a size the install did not draw fetches it.
    const choice = SITE.tier + '.' + SITE.format + '.' + (window.gameAudioFormat || 'opus');
    caches.open('winter-dress-up-choice')
      .then((c) => c.put('choice', new Response(choice)))
      .catch(() => {})
      .then(() => navigator.serviceWorker.register('sw.js'))
      .then((registration) => {
        window.gameWorker = registration;
        return navigator.serviceWorker.ready;
      })
      .then((registration) => registration.active && registration.active.postMessage({fill: choice}))
      .catch(() => {});
  };
  if (window.gameStarted) register();
  else addEventListener('gamestarted', register, {once: true});
})();
