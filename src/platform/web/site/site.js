// The service worker, so that the game starts and plays with no network after one visit: registered once the title
// is playable, so that nothing it fetches comes before the title's own files. Not for scripted runs, which test
// the build as served, unless they ask for it (&worker=1).
'use strict';
(() => {
  // The parameters as the page takes them (only where tests run).
  if (!('serviceWorker' in navigator) || (WDU.param('script') !== null && WDU.param('worker') === null)) return;
  const register = () => {
    // The worker keeps the images this page draws (the tier and format it chose) and the sounds it plays.
    caches.open('winter-dress-up-choice')
      .then((c) => c.put('choice', new Response(SITE.tier + '.' + SITE.format + '.' + (window.gameAudioFormat || 'opus'))))
      .catch(() => {})
      .then(() => navigator.serviceWorker.register('sw.js'))
      .then((registration) => { window.gameWorker = registration; })
      .catch(() => {});
  };
  if (window.gameStarted) register();
  else addEventListener('gamestarted', register, {once: true});
})();
