#!/usr/bin/env node
// Writes the board's pictures as SVG into assets/Sprites/: the empty cell, the S and O letters of
// each seat, and the line drawn through an S-O-S. Run it from anywhere: node tools/art/board.js
// A sprite's size in scene units is its pixel size / 100, so a 100 x 100 picture is one cell.
'use strict';

const fs = require('fs');
const path = require('path');

const out = path.join(__dirname, '..', '..', 'assets', 'Sprites');
const seats = { Red: '#E53935', Green: '#2E9E48' };

function svg(width, height, body) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">\n${body}\n</svg>\n`;
}

const darkSeats = { Red: '#A32020', Green: '#1B6B30' };

// The empty square: a light tile with a soft bevel below; letters are drawn on top of it.
const cell = svg(100, 100, [
  '  <defs><linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#E6ECF8"/></linearGradient></defs>',
  '  <rect x="4" y="7" width="92" height="89" rx="16" ry="16" fill="#9FB0D4"/>',
  '  <rect x="4" y="4" width="92" height="88" rx="16" ry="16" fill="url(#t)"/>',
  '  <rect x="10" y="8" width="80" height="22" rx="11" ry="11" fill="#FFFFFF" fill-opacity="0.7"/>',
].join('\n'));

// Letters are strokes, not text, so they look the same without any font; a darker copy just
// below gives them depth.
const sPath = 'M 68 28 C 62 16, 36 16, 33 31 C 30 46, 70 50, 67 68 C 64 84, 35 84, 29 70';
function letterS(colour, dark) {
  return svg(100, 100,
    `  <path d="${sPath}" transform="translate(0 3)" fill="none" stroke="${dark}" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>\n` +
    `  <path d="${sPath}" fill="none" stroke="${colour}" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>`);
}

function letterO(colour, dark) {
  return svg(100, 100,
    `  <ellipse cx="50" cy="53" rx="22" ry="28" fill="none" stroke="${dark}" stroke-width="14"/>\n` +
    `  <ellipse cx="50" cy="50" rx="22" ry="28" fill="none" stroke="${colour}" stroke-width="14"/>`);
}

// Unrotated the line runs vertically through three cells centred on the middle one: 280 px tall
// covers the two neighbouring cells' centres (1.02 cells away) on straight lines and most of the
// way on diagonals (1.44 cells away). A white edge keeps it visible over letters of its colour.
function line(colour) {
  return svg(20, 280,
    '  <rect x="1" y="1" width="18" height="278" rx="9" ry="9" fill="#FFFFFF" fill-opacity="0.9"/>\n' +
    `  <rect x="4" y="4" width="12" height="272" rx="6" ry="6" fill="${colour}"/>`);
}

const files = { Cell: cell };
for (const [name, colour] of Object.entries(seats)) {
  files[`${name}S`] = letterS(colour, darkSeats[name]);
  files[`${name}O`] = letterO(colour, darkSeats[name]);
  files[`${name}Line`] = line(colour);
}

fs.mkdirSync(out, { recursive: true });
for (const [name, text] of Object.entries(files)) {
  fs.writeFileSync(path.join(out, `${name}.svg`), text);
  console.log(`Sprites/${name}.svg`);
}
