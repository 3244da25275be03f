// The service worker, so that the game starts and plays with no network after one visit. Not for scripted runs,
// which test the build as served.
if ('serviceWorker' in navigator && !new URLSearchParams(location.search).has('script')) {
  // It keeps the sounds in the format this page plays.
  const audio = window.gameAudioFormat || 'opus';
  addEventListener('load', () => navigator.serviceWorker.register('sw.js?audio=' + audio).catch(() => {}));
}
