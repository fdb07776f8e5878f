// PNG pictures decoded to RGB with node's zlib: 8-bit RGB, RGBA or palette, not
// interlaced (what the headless screenshots and the browser's canvas give).
import { inflateSync } from 'node:zlib';

export function decodePng(buf) {
  const sig = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (!sig.every((b, i) => buf[i] === b)) throw new Error('not a PNG file');
  let pos = 8;
  let w = 0, h = 0, depth = 0, ctype = 0, interlace = 0, palette = null;
  const idat = [];
  while (pos < buf.length) {
    const n = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + n);
    pos += 12 + n;
    if (kind === 'IHDR') {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      depth = body[8];
      ctype = body[9];
      interlace = body[12];
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'IDAT') {
      idat.push(body);
    } else if (kind === 'IEND') {
      break;
    }
  }
  if (depth !== 8 || interlace !== 0 || ![2, 3, 6].includes(ctype))
    throw new Error('unsupported PNG layout');
  const bpp = { 2: 3, 3: 1, 6: 4 }[ctype];
  const raw = inflateSync(Buffer.concat(idat));
  const stride = w * bpp;
  const rgb = Buffer.alloc(w * h * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0;
      const b = prev[i];
      const c = i >= bpp ? prev[i - bpp] : 0;
      let pred = 0;
      if (f === 1) pred = a;
      else if (f === 2) pred = b;
      else if (f === 3) pred = (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + pred) & 255;
    }
    prev = line;
    for (let x = 0; x < w; x++) {
      const o = (y * w + x) * 3;
      if (ctype === 3) {
        palette.copy(rgb, o, line[x] * 3, line[x] * 3 + 3);
      } else {
        rgb[o] = line[x * bpp];
        rgb[o + 1] = line[x * bpp + 1];
        rgb[o + 2] = line[x * bpp + 2];
      }
    }
  }
  return { w, h, rgb };
}

// Where two pictures first differ, or null when they have the same size and pixels.
export function firstDifference(a, b) {
  if (a.w !== b.w || a.h !== b.h) return `${a.w}x${a.h} against ${b.w}x${b.h}`;
  for (let i = 0; i < a.rgb.length; i++) {
    if (a.rgb[i] !== b.rgb[i]) {
      const px = Math.floor(i / 3);
      return `first difference at x ${px % a.w}, y ${Math.floor(px / a.w)}`;
    }
  }
  return null;
}
