// Reads a PNG's chunks and, for 8-bit RGB or RGBA without interlacing, its pixels: enough to tell what an engine
// saved without trusting that engine's own decoder.
import zlib from 'node:zlib';

export function chunks(png) {
  const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  if (png.length < 8 || !png.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  const out = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    out.push({type: png.toString('latin1', at + 4, at + 8), data: png.subarray(at + 8, at + 8 + length)});
    at += 12 + length;
  }
  return out;
}

export function header(png) {
  const ihdr = chunks(png)[0];
  if (ihdr.type !== 'IHDR') throw new Error('the PNG does not begin with IHDR');
  const d = ihdr.data;
  return {width: d.readUInt32BE(0), height: d.readUInt32BE(4), depth: d[8], colour: d[9], interlace: d[12]};
}

// Pixels as RGB bytes, whatever of RGB or RGBA the file holds.
export function rgb(png) {
  const h = header(png);
  const channels = {2: 3, 6: 4}[h.colour];
  if (h.depth !== 8 || !channels || h.interlace) throw new Error(`cannot read a PNG of colour type ${h.colour}`);
  const raw = zlib.inflateSync(Buffer.concat(chunks(png).filter((c) => c.type === 'IDAT').map((c) => c.data)));
  const stride = h.width * channels;
  const out = Buffer.alloc(h.width * h.height * 3);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < h.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error('bad PNG filter ' + filter);
      }
      row[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < h.width; ++x) row.copy(out, (y * h.width + x) * 3, x * channels, x * channels + 3);
    [previous, row] = [row, previous];
  }
  return {width: h.width, height: h.height, pixels: out};
}

// The mean difference per channel of two pictures of one size, 0 to 255.
export function meanDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('pictures of two sizes');
  let sum = 0;
  for (let i = 0; i < a.pixels.length; ++i) sum += Math.abs(a.pixels[i] - b.pixels[i]);
  return sum / a.pixels.length;
}
