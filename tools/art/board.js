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

// The empty square: a light tile with a soft border; letters are drawn on top of it.
const cell = svg(100, 100,
  '  <rect x="3" y="3" width="94" height="94" rx="12" ry="12" fill="#F4F1EA" stroke="#C9C2B3" stroke-width="4"/>');

// Letters are strokes, not text, so they look the same without any font.
function letterS(colour) {
  return svg(100, 100,
    `  <path d="M 68 28 C 62 16, 36 16, 33 31 C 30 46, 70 50, 67 68 C 64 84, 35 84, 29 70" ` +
    `fill="none" stroke="${colour}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>`);
}

function letterO(colour) {
  return svg(100, 100, `  <ellipse cx="50" cy="50" rx="22" ry="28" fill="none" stroke="${colour}" stroke-width="12"/>`);
}

// Unrotated the line runs vertically through three cells centred on the middle one: 280 px tall
// covers the two neighbouring cells' centres (1.02 cells away) on straight lines and most of the
// way on diagonals (1.44 cells away).
function line(colour) {
  return svg(20, 280, `  <rect x="3" y="3" width="14" height="274" rx="7" ry="7" fill="${colour}" fill-opacity="0.85"/>`);
}

const files = { Cell: cell };
for (const [name, colour] of Object.entries(seats)) {
  files[`${name}S`] = letterS(colour);
  files[`${name}O`] = letterO(colour);
  files[`${name}Line`] = line(colour);
}

fs.mkdirSync(out, { recursive: true });
for (const [name, text] of Object.entries(files)) {
  fs.writeFileSync(path.join(out, `${name}.svg`), text);
  console.log(`Sprites/${name}.svg`);
}
