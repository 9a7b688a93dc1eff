// Expected pictures for the browser tests: the course images read from their BMP files, composed
// the way the lessons draw them, and compared pixel by pixel with what the page shows.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

const here = fileURLToPath(new URL('.', import.meta.url));
export const imagesDir = process.env.SPIELKURS_WEB_FILES || join(here, '../../build/web-files');

// A 24-bit uncompressed BMP as rows of [r, g, b], top row first.
export function readBmp(name) {
  const b = readFileSync(join(imagesDir, name));
  if (b.toString('latin1', 0, 2) !== 'BM' || b.readUInt16LE(28) !== 24 || b.readUInt32LE(30) !== 0) {
    throw new Error(`${name}: not an uncompressed 24-bit BMP`);
  }
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22);
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rows = [];
  for (let y = 0; y < height; y++) {
    const at = offset + (height - 1 - y) * stride;
    const row = [];
    for (let x = 0; x < width; x++) row.push([b[at + x * 3 + 2], b[at + x * 3 + 1], b[at + x * 3]]);
    rows.push(row);
  }
  return { width, height, rows };
}

// A PNG of 8-bit RGB or RGBA, as the headless platform writes its captures: its size and RGBA bytes,
// as shownPicture gives them.
export function readPng(path) {
  const b = readFileSync(path);
  if (b.toString('latin1', 1, 4) !== 'PNG') throw new Error(`${path}: not a PNG`);
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < b.length;) {
    const length = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8);
    const body = b.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace) throw new Error(`${path}: not 8-bit RGB or RGBA`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0, c = i >= channels ? up[i - channels] : 0;
      const p = a + up[i] - c, pa = Math.abs(p - a), pb = Math.abs(p - up[i]), pc = Math.abs(p - c);
      const predicted = [0, a, up[i], (a + up[i]) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? up[i] : c][filter];
      out[i] = (line[i] + predicted) & 0xFF;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let i = 0, o = 0; i < rows.length; i += channels, o += 4) rows.copy(rgba, o, i, i + 3);
  return { width, height, rgba };
}

// Pixels that differ between two pictures of the same size (as shownPicture and readPng give
// them), and the first of them.
export function differ(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { differing: Infinity, first: `${a.width} x ${a.height} against ${b.width} x ${b.height}` };
  }
  let differing = 0, first = null;
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) {
      if (!first) first = { x: (i >> 2) % a.width, y: Math.floor((i >> 2) / a.width), a: [...a.rgba.subarray(i, i + 3)], b: [...b.rgba.subarray(i, i + 3)] };
      differing++;
    }
  }
  return { differing, first };
}

// A picture to compose expected frames on: width x height of one colour.
export function solid(width, height, rgb) {
  return { width, height, rows: Array.from({ length: height }, () => Array.from({ length: width }, () => rgb.slice())) };
}

// Draws `image` at (x, y), clipped; keyed: black pixels are left out.
export function draw(target, image, x, y, keyed) {
  for (let sy = 0; sy < image.height; sy++) {
    const ty = y + sy;
    if (ty < 0 || ty >= target.height) continue;
    for (let sx = 0; sx < image.width; sx++) {
      const tx = x + sx;
      if (tx < 0 || tx >= target.width) continue;
      const p = image.rows[sy][sx];
      if (keyed && p[0] === 0 && p[1] === 0 && p[2] === 0) continue;
      target.rows[ty][tx] = p.slice();
    }
  }
  return target;
}

// `image` keyed over `under` at (x, y), without composing a new picture: for trying many places.
export function over(under, image, x, y) {
  return {
    width: under.width, height: under.height,
    at(px, py) {
      const sx = px - x, sy = py - y;
      if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height) {
        const p = image.rows[sy][sx];
        if (p[0] || p[1] || p[2]) return p;
      }
      return under.rows[py][px];
    },
  };
}

// Compares a shown picture (from shownPicture) with an expected one inside `region`
// ([x, y, width, height], default all): the number of differing pixels and the first of them;
// with `stopAtFirst`, counting ends at the first.
export function compare(shown, expected, region, stopAtFirst = false) {
  const [rx, ry, rw, rh] = region || [0, 0, expected.width, expected.height];
  let differing = 0, first = null;
  for (let y = ry; y < ry + rh; y++) {
    for (let x = rx; x < rx + rw; x++) {
      const i = (y * shown.width + x) * 4;
      const want = expected.at ? expected.at(x, y) : expected.rows[y][x];
      const got = [shown.rgba[i], shown.rgba[i + 1], shown.rgba[i + 2]];
      if (got[0] !== want[0] || got[1] !== want[1] || got[2] !== want[2]) {
        if (!first) first = { x, y, got, want };
        differing++;
        if (stopAtFirst) return { differing, first };
      }
    }
  }
  return { differing, first };
}

export function pixel(shown, x, y) {
  const i = (y * shown.width + x) * 4;
  return [shown.rgba[i], shown.rgba[i + 1], shown.rgba[i + 2]];
}

// sprite_steer's picture with the steered copy at (x, y); the word region is left to the caller.
export function steerPicture(sprite, x, y) {
  return draw(draw(solid(800, 600, [0, 255, 0]), sprite, 200, 200, true), sprite, x, y, true);
}

// Where the steered copy is in a shown sprite_steer picture (the word's box left out): found from
// the pixels that differ from the picture without it, then checked over the whole picture.
const steerBases = new WeakMap();
export function steeredAt(shown, sprite) {
  if (!steerBases.has(sprite)) steerBases.set(sprite, draw(solid(800, 600, [0, 255, 0]), sprite, 200, 200, true));
  const base = steerBases.get(sprite);
  let minX = 800, minY = 600;
  for (let y = 20; y < 600; y++) {
    for (let x = 0; x < 800; x++) {
      const p = pixel(shown, x, y), q = base.rows[y][x];
      if (p[0] !== q[0] || p[1] !== q[1] || p[2] !== q[2]) {
        minX = Math.min(minX, x);
        minY = Math.min(minY, y);
      }
    }
  }
  let ox = sprite.width, oy = sprite.height;
  sprite.rows.forEach((row, y) => row.forEach((p, x) => {
    if (p[0] || p[1] || p[2]) {
      ox = Math.min(ox, x);
      oy = Math.min(oy, y);
    }
  }));
  const region = [0, 20, 800, 580];
  // The rows under the word are not looked at: a copy near the top is found a little lower.
  const guess = [Math.round((minX - ox) / 5) * 5, Math.round((minY - oy) / 5) * 5];
  for (let dy = -25; dy <= 10; dy += 5) {
    for (let dx = -25; dx <= 25; dx += 5) {
      const x = guess[0] + dx, y = guess[1] + dy;
      if (x < 0 || y < 0 || x > 700 || y > 500) continue;
      if (compare(shown, over(base, sprite, x, y), region, true).differing === 0) return [x, y];
    }
  }
  return null;
}
