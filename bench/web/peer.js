// What both benchmark peers share: the draw list and its images, decoded by the browser from the same converted
// files the game loads (premultiplied, as the game's textures are).
export async function loadList() {
  const params = new URLSearchParams(location.search);
  const list = await (await fetch(params.get('list'))).json();
  // The build's folder, from its service worker; the images a 1080-pixel canvas draws in a browser with AVIF.
  const build = /const BUILD = '([0-9a-f]+)'/.exec(await (await fetch('/sw.js')).text())[1];
  const files = [...new Set(list.sprites.map((s) => s.png))];
  const bitmaps = new Map();
  await Promise.all(files.map(async (file) => {
    const key = file.slice(file.indexOf('/assets/') + '/assets/'.length);
    const blob = await (await fetch(`/v/${build}/img/1080/${key.slice(0, -4)}.avif`)).blob();
    bitmaps.set(file, await createImageBitmap(blob, {premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none'}));
  }));
  return {list, bitmaps};
}
