// The service worker, so that the game starts and plays with no network after one visit: registered once the title
// is playable and its files are here, so that nothing it fetches comes before the title's own files. Not for
// scripted runs, which test the build as served, unless they ask for it (&worker=1).
'use strict';
(() => {
  // The parameters as the page takes them (only where tests run).
  if (!('serviceWorker' in navigator) || (WDU.param('script') !== null && WDU.param('worker') === null)) return;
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
  // Once the title's own files are here too (its music: on a slow link the worker's fetches would share the link
  // with it), at most 10 s after the title.
  const whenIdle = (since) => {
    if (!window.gameBusy || !window.gameBusy() || performance.now() - since > 10000) register();
    else setTimeout(() => whenIdle(since), 200);
  };
  if (window.gameStarted) whenIdle(performance.now());
  else addEventListener('gamestarted', () => whenIdle(performance.now()), {once: true});
})();
