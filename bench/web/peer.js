// What both benchmark peers share: the draw list and its images, decoded by the browser from the same converted
// files the game loads (premultiplied, as the game's textures are).
export async function loadList() {
  const params = new URLSearchParams(location.search);
  const list = await (await fetch(params.get('list'))).json();
  const map = (await (await fetch('/assets.json')).json()).files;
  const files = [...new Set(list.sprites.map((s) => s.png))];
  const bitmaps = new Map();
  await Promise.all(files.map(async (file) => {
    const key = file.slice(file.indexOf('/assets/') + '/assets/'.length);
    const blob = await (await fetch('/' + (map[key] || 'assets/' + key))).blob();
    bitmaps.set(file, await createImageBitmap(blob, {premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none'}));
  }));
  return {list, bitmaps};
}
