// What each cell of CELL x CELL texels of an image is, counting every texel around it too (what linear filtering
// reads with it): 1 opaque, 2 clear, 0 anything else. Off the page's thread: {job, blob, options, cell} in (the
// image's file, decoded here as the page decoded it), {job, w, h, kinds} out, one byte a cell by row, or kinds null
// where this browser cannot decode or read an image here.
'use strict';
onmessage = async (e) => {
  const {job, blob, options, cell} = e.data;
  let kinds = null, w = 0, h = 0;
  try {
    const bitmap = await createImageBitmap(blob, options);
    w = bitmap.width;
    h = bitmap.height;
    try {
      kinds = cellKinds(bitmap, cell);
    } finally {
      bitmap.close();
    }
  } catch {
    kinds = null;
  }
  postMessage({job, w, h, kinds}, kinds ? [kinds.buffer] : []);
};

function cellKinds(bitmap, cell) {
  const w = bitmap.width, h = bitmap.height;
  const g = new OffscreenCanvas(w, h).getContext('2d', {willReadFrequently: true});
  g.drawImage(bitmap, 0, 0);
  const d = g.getImageData(0, 0, w, h).data;
  const cols = Math.ceil(w / cell), rows = Math.ceil(h / cell);
  // Per texel row and cell column, from one texel left of the cell to one right of it: all opaque (1), all clear (2).
  const rowKind = new Uint8Array(h * cols), notOpaque = new Int32Array(w + 1), notClear = new Int32Array(w + 1);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const a = d[(y * w + x) * 4 + 3];
      notOpaque[x + 1] = notOpaque[x] + (a !== 255 ? 1 : 0);
      notClear[x + 1] = notClear[x] + (a !== 0 ? 1 : 0);
    }
    for (let k = 0; k < cols; ++k) {
      const lo = Math.max(0, k * cell - 1), hi = Math.min(w, (k + 1) * cell + 1);
      rowKind[y * cols + k] = notOpaque[hi] === notOpaque[lo] ? 1 : notClear[hi] === notClear[lo] ? 2 : 0;
    }
  }
  const kinds = new Uint8Array(cols * rows);
  for (let r = 0; r < rows; ++r) {
    for (let k = 0; k < cols; ++k) {
      const y0 = Math.max(0, r * cell - 1), y1 = Math.min(h, (r + 1) * cell + 1);
      let kind = rowKind[y0 * cols + k];
      for (let y = y0 + 1; kind && y < y1; ++y) if (rowKind[y * cols + k] !== kind) kind = 0;
      kinds[r * cols + k] = kind;
    }
  }
  return kinds;
}
