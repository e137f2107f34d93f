// The site's icons, drawn from one description: a dark rounded square with
// a prompt (a chevron and an underscore), as an SVG and as PNGs of the
// sizes that installing the site needs. The PNGs are computed here, not
// rendered by a browser, so that the same sources give the same bytes.
//
//   node icons.mjs FOLDER      writes icon.svg, icon-192.png, icon-512.png
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// On a square of 16 units.
const UNITS = 16;
const CORNER = 2;
const BACKGROUND = '#1b1b1b';
const FOREGROUND = '#ffffff';
// The chevron, a polyline (3,4) (7,8) (3,12) two units thick with a mitred
// joint, as its outline; and the underscore.
const CHEVRON = [
  [2.2929, 4.7071],
  [3.7071, 3.2929],
  [8.4142, 8],
  [3.7071, 12.7071],
  [2.2929, 11.2929],
  [5.5858, 8],
];
const UNDERSCORE = { x: 8, y: 11, width: 5, height: 2 };
export const SIZES = [192, 512];

function svg() {
  const points = CHEVRON.map(([x, y]) => `${x},${y}`).join(' ');
  const { x, y, width, height } = UNDERSCORE;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${UNITS} ${UNITS}">` +
    `<rect width="${UNITS}" height="${UNITS}" rx="${CORNER}" fill="${BACKGROUND}"/>` +
    `<polygon points="${points}" fill="${FOREGROUND}"/>` +
    `<rect x="${x}" y="${y}" width="${width}" height="${height}" fill="${FOREGROUND}"/>` +
    '</svg>\n'
  );
}

function inSquare(x, y) {
  const cx = Math.min(Math.max(x, CORNER), UNITS - CORNER);
  const cy = Math.min(Math.max(y, CORNER), UNITS - CORNER);
  return x >= 0 && y >= 0 && x <= UNITS && y <= UNITS && (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2;
}

function inPolygon(x, y, polygon) {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const [xi, yi] = polygon[i];
    const [xj, yj] = polygon[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

const inForeground = (x, y) =>
  inPolygon(x, y, CHEVRON) ||
  (x >= UNDERSCORE.x && x <= UNDERSCORE.x + UNDERSCORE.width && y >= UNDERSCORE.y && y <= UNDERSCORE.y + UNDERSCORE.height);

const channel = (hex, at) => parseInt(hex.slice(1 + 2 * at, 3 + 2 * at), 16);

// Grey and alpha, 8 bits each, each pixel sampled 4 by 4 times.
function pixels(size) {
  const SAMPLES = 4;
  const back = channel(BACKGROUND, 0);
  const fore = channel(FOREGROUND, 0);
  const rows = [];
  for (let py = 0; py < size; py += 1) {
    const row = Buffer.alloc(1 + 2 * size); // filter byte 0: none
    for (let px = 0; px < size; px += 1) {
      let square = 0;
      let mark = 0;
      for (let sy = 0; sy < SAMPLES; sy += 1) {
        for (let sx = 0; sx < SAMPLES; sx += 1) {
          const x = ((px + (sx + 0.5) / SAMPLES) * UNITS) / size;
          const y = ((py + (sy + 0.5) / SAMPLES) * UNITS) / size;
          if (!inSquare(x, y)) continue;
          square += 1;
          if (inForeground(x, y)) mark += 1;
        }
      }
      const grey = square === 0 ? 0 : Math.round(back + ((fore - back) * mark) / square);
      row[1 + 2 * px] = grey;
      row[2 + 2 * px] = Math.round((255 * square) / (SAMPLES * SAMPLES));
    }
    rows.push(row);
  }
  return Buffer.concat(rows);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

export function png(size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits a channel
  header[9] = 4; // grey and alpha
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(pixels(size), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const [folder] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: icons.mjs FOLDER');
    process.exit(2);
  }
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'icon.svg'), svg());
  for (const size of SIZES) fs.writeFileSync(path.join(folder, `icon-${size}.png`), png(size));
}
