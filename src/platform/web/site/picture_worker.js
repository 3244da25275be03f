// Encodes the saved picture off the main thread (png_worker.cpp): {id, width, height, pixels} in, where pixels
// are the frame's RGBA rows as WebGL reads them; {id, png} or {id, error} out.
'use strict';
importScripts('png_encoder.js');
const encoder = PngEncoder();
onmessage = async (e) => {
  const {id, width, height, pixels} = e.data;
  try {
    const m = await encoder;
    const at = m._malloc(pixels.byteLength), sizeAt = m._malloc(4);
    m.HEAPU8.set(new Uint8Array(pixels), at);
    const png = m._encode_rgba(at, width, height, sizeAt);
    m._free(at);
    const size = m.HEAP32[sizeAt >> 2];
    m._free(sizeAt);
    if (!png) throw new Error('the encoder made no picture');
    const bytes = m.HEAPU8.slice(png, png + size);
    m._free(png);
    postMessage({id, png: bytes.buffer}, [bytes.buffer]);
  } catch (err) {
    postMessage({id, error: String(err)});
  }
};
