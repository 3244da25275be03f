// Which cells of CELL x CELL texels of an image are opaque, and so is every texel around them (what linear
// filtering reads with them), off the page's thread: {job, bitmap, cell} in (the bitmap is this worker's to close),
// {job, full} out, one flag a cell by row, or full null where this browser cannot read a bitmap's pixels here.
'use strict';
onmessage = (e) => {
  const {job, bitmap, cell} = e.data;
  let full = null;
  try {
    full = opaqueCells(bitmap, cell);
  } catch {
    full = null;
  }
  bitmap.close();
  postMessage({job, full}, full ? [full.buffer] : []);
};

function opaqueCells(bitmap, cell) {
  const w = bitmap.width, h = bitmap.height;
  const g = new OffscreenCanvas(w, h).getContext('2d', {willReadFrequently: true});
  g.drawImage(bitmap, 0, 0);
  const d = g.getImageData(0, 0, w, h).data;
  const cols = Math.ceil(w / cell), rows = Math.ceil(h / cell);
  // Per texel row and cell column: no texel from one left of the cell to one right of it is less than opaque.
  const rowOk = new Uint8Array(h * cols), seen = new Int32Array(w + 1);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) seen[x + 1] = seen[x] + (d[(y * w + x) * 4 + 3] !== 255 ? 1 : 0);
    for (let k = 0; k < cols; ++k) {
      rowOk[y * cols + k] = seen[Math.min(w, (k + 1) * cell + 1)] === seen[Math.max(0, k * cell - 1)] ? 1 : 0;
    }
  }
  const full = new Uint8Array(cols * rows);
  for (let r = 0; r < rows; ++r) {
    for (let k = 0; k < cols; ++k) {
      let ok = 1;
      for (let y = Math.max(0, r * cell - 1); ok && y < Math.min(h, (r + 1) * cell + 1); ++y) ok = rowOk[y * cols + k];
      full[r * cols + k] = ok;
    }
  }
  return full;
}
