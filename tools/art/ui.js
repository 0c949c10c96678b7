#!/usr/bin/env node
// The interface kit of the game, drawn as SVG: screen backgrounds, white cards with a soft shadow,
// buttons, round icon buttons, icons, the coin, the turn ring, the seat panels and the emblems of
// the lobby and result panels. Sized pictures (cards, buttons) are made in the exact pixel sizes the
// screens use, so their rounded corners never stretch; tools/art/layout.js asks for them.
// Only plain shapes, gradients and opacity are used (no text, filters or masks), so every SVG
// renderer draws them the same.
// Run from anywhere: node tools/art/ui.js (the fixed pictures); node tools/art/layout.js (all).
'use strict';

const fs = require('fs');
const path = require('path');

const assets = path.join(__dirname, '..', '..', 'assets');

// The palette every screen shares.
const P = {
  bgTop: '#0B1E4A', bgBottom: '#1B3F8F', bgGlow: '#2F5FC0',
  tray: '#0A1838', trayRim: '#5B82D6',
  white: '#FFFFFF', cardEdge: '#DCE4F2', shade: '#061233',
  ink: '#1A2B4C', inkSoft: '#5B6B8C',
  blueTop: '#3D8BFF', blueBottom: '#1F5BD6', blueLip: '#143E9E',
  goldTop: '#FFD23F', goldBottom: '#F5A800', goldLip: '#B87400',
  red: '#E53935', redDark: '#B71C1C', redLip: '#8E1414',
  green: '#2E9E48', greenDark: '#1E7A34', greenLip: '#145A24',
  greyTop: '#8A97B1', greyBottom: '#6B7894', greyLip: '#4A5670',
  coin: '#F5B800', coinRim: '#C98A00', coinLight: '#FFE27A',
};

const styles = {
  blue: [P.blueTop, P.blueBottom, P.blueLip],
  gold: [P.goldTop, P.goldBottom, P.goldLip],
  red: ['#F2554F', P.red, P.redLip],
  green: ['#3FB85B', P.green, P.greenLip],
  grey: [P.greyTop, P.greyBottom, P.greyLip],
  white: ['#FFFFFF', '#EEF3FB', '#B9C6DE'],
  fb: ['#4A6FC0', '#3B5998', '#243A6B'],
  sky: ['#5CC8FF', '#1DA1F2', '#0F6EA8'],
};

function svg(w, h, body, title) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">\n` +
    (title ? `  <title>${title}</title>\n` : '') + body.trim().split('\n').map((l) => '  ' + l.trim()).join('\n') + '\n</svg>\n';
}

function write(resourcePath, text) {
  const file = path.join(assets, resourcePath + '.svg');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
  return resourcePath;
}

function grad(id, top, bottom, x2 = 0, y2 = 1) {
  return `<linearGradient id="${id}" x1="0" y1="0" x2="${x2}" y2="${y2}"><stop offset="0" stop-color="${top}"/><stop offset="1" stop-color="${bottom}"/></linearGradient>`;
}

// A rounded rectangle as a path, so it can be combined with holes (even-odd fill).
function rr(x, y, w, h, r) {
  r = Math.min(r, w / 2, h / 2);
  return `M${x + r} ${y} H${x + w - r} A${r} ${r} 0 0 1 ${x + w} ${y + r} V${y + h - r} A${r} ${r} 0 0 1 ${x + w - r} ${y + h} ` +
    `H${x + r} A${r} ${r} 0 0 1 ${x} ${y + h - r} V${y + r} A${r} ${r} 0 0 1 ${x + r} ${y} Z`;
}

// A soft shadow of layered translucent rounded rectangles below a shape of that box.
function shadow(x, y, w, h, r, depth = 10, strength = 0.05) {
  let s = '';
  for (let i = depth; i >= 1; --i)
    s += `<path d="${rr(x - i * 0.6, y + depth * 0.4 + i * 0.2, w + i * 1.2, h + i * 0.6, r + i * 0.6)}" fill="${P.shade}" fill-opacity="${strength}"/>\n`;
  return s;
}

// ---- backgrounds ----------------------------------------------------------------------------

// Faint letter tiles scattered over the blue, the same on every screen.
function backdropPattern(w, h, skip) {
  let s = '';
  let seed = 7;
  const rnd = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  for (let i = 0; i < 16; ++i) {
    const size = 40 + Math.floor(rnd() * 5) * 16;
    const x = Math.floor(rnd() * (w - size));
    const y = Math.floor(rnd() * (h - size));
    if (skip && skip(x, y, size)) continue;
    const o = (0.03 + rnd() * 0.03).toFixed(3);
    s += `<path d="${rr(x, y, size, size, size * 0.22)}" fill="#FFFFFF" fill-opacity="${o}"/>\n`;
  }
  return s;
}

function background(holes) {
  const w = 720, h = 1280;
  let body = `<defs>${grad('g', P.bgTop, P.bgBottom)}
    <radialGradient id="glow" cx="0.5" cy="0.3" r="0.6"><stop offset="0" stop-color="${P.bgGlow}" stop-opacity="0.55"/><stop offset="1" stop-color="${P.bgGlow}" stop-opacity="0"/></radialGradient></defs>\n`;
  let frame = `M0 0 H${w} V${h} H0 Z`;
  for (const o of holes || []) frame += ' ' + rr(o.x, o.y, o.w, o.h, o.r);
  body += `<path d="${frame}" fill="url(#g)" fill-rule="evenodd"/>\n`;
  body += `<path d="${frame}" fill="url(#glow)" fill-rule="evenodd"/>\n`;
  const inHole = (x, y, size) => (holes || []).some((o) => x + size > o.x - 24 && x < o.x + o.w + 24 && y + size > o.y - 24 && y < o.y + o.h + 24);
  body += backdropPattern(w, h, inHole);
  for (const o of holes || []) {
    // A raised rim around each window: a light outer line and a dark inner one.
    body += `<path d="${rr(o.x - 8, o.y - 8, o.w + 16, o.h + 16, o.r + 8)}" fill="none" stroke="${P.trayRim}" stroke-opacity="0.55" stroke-width="4"/>\n`;
    body += `<path d="${rr(o.x - 2, o.y - 2, o.w + 4, o.h + 4, o.r + 2)}" fill="none" stroke="#040B1F" stroke-opacity="0.6" stroke-width="4"/>\n`;
  }
  return svg(w, h, body);
}

// ---- cards and buttons ------------------------------------------------------------------------

// The margin every card sprite keeps around its white face for the shadow.
const CARD_MARGIN = 12;

function card(w, h, tint) {
  const m = CARD_MARGIN;
  const fw = w - 2 * m, fh = h - 2 * m - 4;
  const face = tint || P.white;
  const body = `<defs>${grad('f', face, tint ? face : '#F3F6FC')}</defs>\n` + shadow(m, m, fw, fh, 28, 10, 0.045) +
    `<path d="${rr(m, m, fw, fh, 28)}" fill="url(#f)" stroke="${P.cardEdge}" stroke-width="2"/>\n`;
  return svg(w, h, body);
}

// A button: darker lip below, gradient face, a soft gloss on the upper half.
function button(style, w, h, round) {
  const [top, bottom, lip] = styles[style];
  const r = round ? h / 2 : Math.min(28, h / 2);
  const lipH = 6;
  const fh = h - lipH - 2;
  let body = `<defs>${grad('f', top, bottom)}</defs>\n`;
  body += `<path d="${rr(1, lipH + 1, w - 2, fh, r)}" fill="${lip}"/>\n`;
  body += `<path d="${rr(1, 1, w - 2, fh, r)}" fill="url(#f)"/>\n`;
  body += `<path d="${rr(8, 5, w - 16, fh * 0.42, Math.max(4, r - 8))}" fill="#FFFFFF" fill-opacity="${style === 'white' ? 0.5 : 0.13}"/>\n`;
  if (style === 'white') body += `<path d="${rr(2, 2, w - 4, fh - 2, r)}" fill="none" stroke="#C8D4EA" stroke-width="2"/>\n`;
  return svg(w, h, body);
}

function roundButton(style, d) {
  const [top, bottom, lip] = styles[style];
  const r = d / 2 - 2;
  const body = `<defs>${grad('f', top, bottom)}</defs>
    <circle cx="${d / 2}" cy="${d / 2 + 3}" r="${r}" fill="${lip}"/>
    <circle cx="${d / 2}" cy="${d / 2 - 1}" r="${r}" fill="url(#f)"/>
    <ellipse cx="${d / 2}" cy="${d * 0.3}" rx="${r * 0.7}" ry="${r * 0.36}" fill="#FFFFFF" fill-opacity="0.16"/>`;
  return svg(d, d, body);
}

// ---- icons (white on a 64 x 64 square) ----------------------------------------------------------

const W = '#FFFFFF';
const stroke = (d, w = 6, c = W) => `<path d="${d}" fill="none" stroke="${c}" stroke-width="${w}" stroke-linecap="round" stroke-linejoin="round"/>`;

function gear(cx, cy, ro, ri, teeth, c) {
  let d = '';
  for (let i = 0; i < teeth * 2; ++i) {
    const a0 = (i / (teeth * 2)) * Math.PI * 2, a1 = ((i + 1) / (teeth * 2)) * Math.PI * 2;
    const r = i % 2 ? ri : ro;
    d += `${i ? 'L' : 'M'}${(cx + r * Math.cos(a0)).toFixed(1)} ${(cy + r * Math.sin(a0)).toFixed(1)} L${(cx + r * Math.cos(a1)).toFixed(1)} ${(cy + r * Math.sin(a1)).toFixed(1)} `;
  }
  return `<path d="${d}Z M${cx + 8} ${cy} A8 8 0 1 0 ${cx - 8} ${cy} A8 8 0 1 0 ${cx + 8} ${cy} Z" fill="${c}" fill-rule="evenodd"/>`;
}

function star(cx, cy, ro, ri, c) {
  let d = '';
  for (let i = 0; i < 10; ++i) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5, r = i % 2 ? ri : ro;
    d += `${i ? 'L' : 'M'}${(cx + r * Math.cos(a)).toFixed(1)} ${(cy + r * Math.sin(a)).toFixed(1)} `;
  }
  return `<path d="${d}Z" fill="${c}" stroke="${c}" stroke-width="3" stroke-linejoin="round"/>`;
}

const icons = {
  Home: stroke('M12 30 L32 12 L52 30') + `<path d="M18 28 L32 16 L46 28 V52 H37 V39 H27 V52 H18 Z" fill="${W}"/>`,
  Back: stroke('M38 14 L20 32 L38 50', 8),
  Close: stroke('M18 18 L46 46 M46 18 L18 46', 8),
  Share: `<circle cx="46" cy="16" r="8" fill="${W}"/><circle cx="18" cy="32" r="8" fill="${W}"/><circle cx="46" cy="48" r="8" fill="${W}"/>` + stroke('M46 16 L18 32 L46 48', 5),
  More: `<rect x="10" y="10" width="19" height="19" rx="5" fill="${W}"/><rect x="35" y="10" width="19" height="19" rx="5" fill="${W}"/>` +
    `<rect x="10" y="35" width="19" height="19" rx="5" fill="${W}"/><rect x="35" y="35" width="19" height="19" rx="5" fill="${W}" fill-opacity="0.6"/>`,
  Size: `<path d="${rr(9, 9, 46, 46, 8)}" fill="none" stroke="${W}" stroke-width="5"/>` + stroke('M24.3 11 V53 M39.6 11 V53 M11 24.3 H53 M11 39.6 H53', 4),
  Gear: gear(32, 32, 26, 20, 8, W),
  Star: star(32, 33, 26, 11, W),
  Robot: `<rect x="12" y="20" width="40" height="32" rx="10" fill="${W}"/><circle cx="24" cy="35" r="5" fill="${P.blueBottom}"/><circle cx="40" cy="35" r="5" fill="${P.blueBottom}"/>` +
    `<rect x="24" y="44" width="16" height="3" rx="1.5" fill="${P.blueBottom}"/>` + stroke('M32 20 V11', 4) + `<circle cx="32" cy="9" r="4" fill="${W}"/>` +
    `<rect x="5" y="30" width="6" height="12" rx="3" fill="${W}"/><rect x="53" y="30" width="6" height="12" rx="3" fill="${W}"/>`,
  People: `<circle cx="22" cy="21" r="9" fill="${W}"/><path d="M6 52 Q6 34 22 34 Q38 34 38 52 Z" fill="${W}"/>` +
    `<circle cx="44" cy="23" r="8" fill="${W}" fill-opacity="0.75"/><path d="M32 52 Q33 36 44 36 Q58 36 58 52 Z" fill="${W}" fill-opacity="0.75"/>`,
  Globe: `<circle cx="32" cy="32" r="24" fill="none" stroke="${W}" stroke-width="5"/>` +
    `<ellipse cx="32" cy="32" rx="10" ry="24" fill="none" stroke="${W}" stroke-width="4"/>` + stroke('M9 32 H55 M13 20 H51 M13 44 H51', 4),
  Trophy: `<path d="M18 10 H46 V26 Q46 42 32 42 Q18 42 18 26 Z" fill="${W}"/>` + stroke('M18 16 H10 Q10 30 20 31 M46 16 H54 Q54 30 44 31', 4) +
    `<rect x="28" y="41" width="8" height="8" fill="${W}"/><rect x="18" y="49" width="28" height="7" rx="3" fill="${W}"/>`,
  Play: `<path d="M22 12 L52 32 L22 52 Z" fill="${W}" stroke="${W}" stroke-width="4" stroke-linejoin="round"/>`,
  Refresh: stroke('M50 30 A18 18 0 1 1 42 16', 6) + `<path d="M36 6 L52 14 L38 26 Z" fill="${W}"/>`,
  Download: stroke('M32 10 V40 M20 28 L32 40 L44 28', 7) + stroke('M12 48 V54 H52 V48', 5),
  Facebook: `<path d="M36 56 V35 H44 L46 26 H36 V20 Q36 16 40 16 H46 V8 H38 Q27 8 27 19 V26 H19 V35 H27 V56 Z" fill="${W}"/>`,
  Bird: `<path d="M8 44 Q22 46 30 38 Q18 38 16 30 Q20 31 23 30 Q12 26 12 17 Q16 20 20 20 Q10 12 15 4 Q24 16 38 17 Q37 7 46 5 Q52 4 55 9 Q60 8 62 6 Q61 11 57 13 Q61 13 63 11 Q60 16 57 18 Q58 38 42 49 Q27 58 8 44 Z" fill="${W}"/>`,
  Calendar: `<rect x="8" y="14" width="48" height="42" rx="8" fill="${W}"/><rect x="8" y="14" width="48" height="12" rx="6" fill="${P.red}"/>` +
    stroke('M20 8 V18 M44 8 V18', 5, W),
  Tools: `<g transform="rotate(45 32 32)"><rect x="27" y="22" width="10" height="38" rx="5" fill="${W}"/>` +
    `<path d="M37 7.5 A10 10 0 1 1 27 7.5" fill="none" stroke="${W}" stroke-width="10" stroke-linecap="round"/></g>`,
  WifiOff: stroke('M8 26 Q32 4 56 26', 5) + stroke('M16 35 Q32 20 48 35', 5) + stroke('M24 44 Q32 37 40 44', 5) +
    `<circle cx="32" cy="52" r="4" fill="${W}"/>` + stroke('M12 8 L52 56', 6, '#FF6B66'),
  Check: stroke('M14 34 L27 46 L50 18', 9),
};

function icon(name) {
  return svg(64, 64, icons[name]);
}

// ---- emblems and pieces -----------------------------------------------------------------------

// The coin ("wings"): a gold disc with a winged mark.
function coin(d) {
  const s = d / 64;
  const body = `<g transform="scale(${s})">
    <circle cx="32" cy="34" r="29" fill="${P.coinRim}"/>
    <circle cx="32" cy="31" r="29" fill="${P.coin}"/>
    <circle cx="32" cy="31" r="22" fill="${P.coinLight}" stroke="#E0A100" stroke-width="2.5"/>
    <path d="M14 30 Q20 18 30 27 L32 38 L34 27 Q44 18 50 30 Q44 28 40 32 Q44 34 46 38 Q38 36 34 42 H30 Q26 36 18 38 Q20 34 24 32 Q20 28 14 30 Z" fill="#C98A00"/>
    <ellipse cx="24" cy="16" rx="8" ry="4" fill="#FFFFFF" fill-opacity="0.5" transform="rotate(-30 24 16)"/></g>`;
  return svg(d, d, body);
}

// A white ring, tinted per seat; the online screen fills it radially as the turn clock.
function ring(d, width) {
  const r = d / 2 - width / 2 - 1;
  return svg(d, d, `<circle cx="${d / 2}" cy="${d / 2}" r="${r}" fill="none" stroke="#FFFFFF" stroke-width="${width}"/>`);
}

// The round holder of a profile picture: a white disc with a thin blue edge.
function avatarDisc(d) {
  return svg(d, d, `<circle cx="${d / 2}" cy="${d / 2}" r="${d / 2 - 2}" fill="#FFFFFF"/><circle cx="${d / 2}" cy="${d / 2}" r="${d / 2 - 5}" fill="#DCE6F7" stroke="#FFFFFF" stroke-width="3"/>`);
}

// The framed cell of the avatar picker.
function avatarCell(d) {
  return svg(d, d, `<path d="${rr(2, 2, d - 4, d - 4, 24)}" fill="#EEF3FB" stroke="#C8D4EA" stroke-width="3"/>`);
}

// A seat panel of the playing screen: a white card edged in the seat's colour, with a tinted
// bay on the left where the picture and its turn ring sit.
function seatPanel(colour, tint, w, h) {
  const m = 8;
  const fw = w - 2 * m, fh = h - 2 * m - 4;
  const body = shadow(m, m, fw, fh, 28, 8, 0.06) +
    `<path d="${rr(m, m, fw, fh, 28)}" fill="${colour}"/>
    <path d="${rr(m + 6, m + 6, fw - 12, fh - 12, 22)}" fill="#FFFFFF"/>
    <path d="M${m + 28} ${m + 6} H${m + 160} V${m + fh - 6} H${m + 28} A22 22 0 0 1 ${m + 6} ${m + fh - 28} V${m + 28} A22 22 0 0 1 ${m + 28} ${m + 6} Z" fill="${tint}"/>`;
  return svg(w, h, body);
}

// The "versus" emblem between the two players.
function versus(d) {
  const body = `<circle cx="${d / 2}" cy="${d / 2 + 3}" r="${d / 2 - 3}" fill="${P.goldLip}"/>
    <circle cx="${d / 2}" cy="${d / 2}" r="${d / 2 - 3}" fill="${P.coin}"/>
    <circle cx="${d / 2}" cy="${d / 2}" r="${d / 2 - 12}" fill="#FFD84D"/>
    <g transform="translate(${d / 2 - 40} ${d / 2 - 22})">
    ${stroke('M4 4 L18 40 L32 4', 9, P.redDark)}
    ${stroke('M72 8 Q66 2 58 3 Q46 5 48 14 Q50 21 60 23 Q72 26 70 35 Q67 43 54 41 Q48 40 45 36', 9, P.redDark)}</g>`;
  return svg(d, d, body);
}

// The pot of the bet: an open chest, empty or heaped with coins.
function pot(w, h, full) {
  let body = `<path d="M24 44 H136 L128 92 H32 Z" fill="#8D5A2B"/><path d="M24 44 H136 V56 H24 Z" fill="#6E431F"/>` +
    `<rect x="70" y="56" width="20" height="18" rx="4" fill="${P.coin}"/>`;
  if (full) {
    for (const [x, y] of [[48, 40], [66, 34], [84, 36], [102, 40], [58, 26], [78, 22], [96, 28], [70, 14]])
      body = `<ellipse cx="${x}" cy="${y + 2}" rx="14" ry="10" fill="${P.coinRim}"/><ellipse cx="${x}" cy="${y}" rx="14" ry="10" fill="${P.coin}"/><ellipse cx="${x}" cy="${y}" rx="8" ry="5" fill="${P.coinLight}"/>` + body;
  } else {
    body += `<path d="M28 44 L40 24 H120 L132 44 Z" fill="#A8703A"/>`;
  }
  return svg(w, h, body);
}

function crown(w, h) {
  return svg(w, h, `<path d="M10 62 L6 16 L30 38 L50 6 L70 38 L94 16 L90 62 Z" fill="${P.coin}" stroke="${P.coinRim}" stroke-width="4" stroke-linejoin="round"/>` +
    `<circle cx="50" cy="44" r="7" fill="${P.red}"/><circle cx="26" cy="50" r="5" fill="#3D8BFF"/><circle cx="74" cy="50" r="5" fill="${P.green}"/>`);
}

// A banner ribbon for the result words (the word itself is a text on top).
function ribbon(colour, dark, w, h) {
  const body = `<path d="M0 ${h * 0.3} H40 V${h * 0.9} H0 L16 ${h * 0.6} Z" fill="${dark}"/>
    <path d="M${w} ${h * 0.3} H${w - 40} V${h * 0.9} H${w} L${w - 16} ${h * 0.6} Z" fill="${dark}"/>
    <path d="${rr(24, 8, w - 48, h * 0.72, 16)}" fill="${colour}"/>
    <path d="${rr(32, 12, w - 64, h * 0.26, 10)}" fill="#FFFFFF" fill-opacity="0.2"/>`;
  return svg(w, h, body);
}

// The searching animation: a spinner of dots, rotated by its behaviour. White, so each screen
// tints it: pale on the blue backgrounds, blue on white cards.
function spinner(d) {
  let body = '';
  for (let i = 0; i < 8; ++i) {
    const a = (i / 8) * Math.PI * 2;
    body += `<circle cx="${(d / 2 + (d * 0.36) * Math.cos(a)).toFixed(1)}" cy="${(d / 2 + (d * 0.36) * Math.sin(a)).toFixed(1)}" r="${(d * 0.035 + i * d * 0.008).toFixed(1)}" fill="#FFFFFF" fill-opacity="${(0.3 + i * 0.1).toFixed(2)}"/>`;
  }
  return svg(d, d, body);
}

// The mark on a picked choice: a white disc with a green edge and a green check.
function checkBadge(d) {
  const c = d / 2;
  return svg(d, d, `<circle cx="${c}" cy="${c + 2}" r="${c - 2}" fill="${P.shade}" fill-opacity="0.3"/>` +
    `<circle cx="${c}" cy="${c}" r="${c - 3}" fill="#FFFFFF" stroke="${P.green}" stroke-width="4"/>` +
    `<g transform="translate(${c - 32 * 0.62} ${c - 32 * 0.62}) scale(0.62)">${stroke('M14 34 L27 46 L50 18', 10, P.green)}</g>`);
}

// The frame of the picked cell of the avatar picker: a thick gold edge over the cell's own.
function pickedFrame(d) {
  return svg(d, d, `<path d="${rr(3, 3, d - 6, d - 6, 24)}" fill="none" stroke="${P.coin}" stroke-width="6"/>` +
    `<path d="${rr(8, 8, d - 16, d - 16, 19)}" fill="none" stroke="#FFFFFF" stroke-opacity="0.8" stroke-width="2"/>`);
}

// The picture of a slot with no picture yet: a quiet head and shoulders on the disc's blue.
function defaultAvatar(d) {
  const s = d / 128;
  return svg(d, d, `<g transform="scale(${s})"><circle cx="64" cy="64" r="62" fill="#C9D6EE"/>` +
    `<circle cx="64" cy="50" r="22" fill="#8FA3C8"/><path d="M22 112 Q24 78 64 78 Q104 78 106 112 A62 62 0 0 1 22 112 Z" fill="#8FA3C8"/></g>`);
}

// The icons of the maker's other games on the more-games panel: a coloured tile and a mark each.
function gameIcon(name) {
  const tiles = {
    Ostrelle: ['#FF9A3C', '#E0641A'], Ostrelle2: ['#B06CFF', '#7A3FD6'], Vossik: ['#FF6B66', '#C62828'],
    Drumlet: ['#5CC8FF', '#1C8FD6'], Kivver: ['#7CD67A', '#2E9E48'], Zembrak: ['#8A97B1', '#4A5670'],
  };
  const [top, bottom] = tiles[name];
  const marks = {
    // A long-necked bird, and the same with a second, smaller one behind it.
    Ostrelle: `<path d="M18 48 Q18 34 30 34 Q38 34 38 26 V16 Q38 12 42 12 Q47 12 48 16 L52 18 L47 20 V30 Q47 48 30 50 Z" fill="${W}"/>` + stroke('M26 50 V56 M34 50 V56', 4),
    Ostrelle2: `<path d="M8 50 Q8 40 16 40 Q22 40 22 34 V28 Q22 25 25 25 Q28 25 29 28 L32 29 L29 31 V36 Q29 50 16 51 Z" fill="${W}" fill-opacity="0.7"/>` +
      `<path d="M26 48 Q26 34 38 34 Q46 34 46 26 V16 Q46 12 50 12 Q55 12 56 16 L60 18 L55 20 V30 Q55 48 38 50 Z" fill="${W}"/>`,
    // A fox's head.
    Vossik: `<path d="M12 14 L26 24 H38 L52 14 L50 34 Q46 50 32 54 Q18 50 14 34 Z" fill="${W}"/>` +
      `<circle cx="25" cy="34" r="3.5" fill="${bottom}"/><circle cx="39" cy="34" r="3.5" fill="${bottom}"/><path d="M28 44 H36 L32 49 Z" fill="${bottom}"/>`,
    // A drum and its sticks.
    Drumlet: `<ellipse cx="32" cy="28" rx="20" ry="7" fill="${W}"/><path d="M12 28 V46 Q12 53 32 53 Q52 53 52 46 V28 Q52 35 32 35 Q12 35 12 28 Z" fill="${W}" fill-opacity="0.8"/>` +
      stroke('M16 8 L30 24 M48 8 L34 24', 4),
    // A kiwi fruit's slice.
    Kivver: `<circle cx="32" cy="32" r="22" fill="${W}"/><circle cx="32" cy="32" r="15" fill="#CFF0C8"/><circle cx="32" cy="32" r="5" fill="${W}"/>` +
      [0, 1, 2, 3, 4, 5, 6, 7].map((i) => { const a = (i / 8) * Math.PI * 2; return `<circle cx="${(32 + 10 * Math.cos(a)).toFixed(1)}" cy="${(32 + 10 * Math.sin(a)).toFixed(1)}" r="1.8" fill="#1E3A1E"/>`; }).join(''),
    // A lightning bolt.
    Zembrak: `<path d="M36 6 L16 36 H30 L26 58 L48 26 H34 Z" fill="${W}" stroke="${W}" stroke-width="2" stroke-linejoin="round"/>`,
  };
  const body = `<defs>${grad('f', top, bottom)}</defs><path d="${rr(2, 4, 60, 58, 14)}" fill="${P.shade}" fill-opacity="0.25"/>` +
    `<path d="${rr(2, 2, 60, 58, 14)}" fill="url(#f)"/>` + marks[name];
  return svg(64, 64, body);
}
const GAMES = ['Ostrelle', 'Ostrelle2', 'Vossik', 'Drumlet', 'Kivver', 'Zembrak'];

// The logo tiles of the launch and login screens: S, O, S on white tiles.
function logo(w, h) {
  const t = 136, gap = 16, x0 = (w - (3 * t + 2 * gap)) / 2, y0 = 8;
  let body = '';
  const letters = [['S', P.red], ['O', '#2F6FE4'], ['S', P.green]];
  letters.forEach(([l, c], i) => {
    const x = x0 + i * (t + gap);
    body += `<path d="${rr(x, y0 + 8, t, t, 28)}" fill="#081634" fill-opacity="0.45"/>`;
    body += `<path d="${rr(x, y0, t, t, 28)}" fill="#FFFFFF"/>`;
    body += `<g transform="translate(${x + t / 2 - 50} ${y0 + t / 2 - 50})">` + (l === 'S'
      ? `<path d="M 68 28 C 62 16, 36 16, 33 31 C 30 46, 70 50, 67 68 C 64 84, 35 84, 29 70" fill="none" stroke="${c}" stroke-width="14" stroke-linecap="round"/>`
      : `<ellipse cx="50" cy="50" rx="22" ry="28" fill="none" stroke="${c}" stroke-width="14"/>`) + '</g>';
  });
  return svg(w, h, body);
}

// A small red badge (counts) and a gold pill (coin counters).
function badge(d) {
  return svg(d, d, `<circle cx="${d / 2}" cy="${d / 2}" r="${d / 2 - 1}" fill="#FFFFFF"/><circle cx="${d / 2}" cy="${d / 2}" r="${d / 2 - 4}" fill="${P.red}"/>`);
}

function pill(fill, edge, w, h) {
  return svg(w, h, `<path d="${rr(1, 1, w - 2, h - 2, h / 2 - 1)}" fill="${fill}" stroke="${edge}" stroke-width="2"/>`);
}

// The word of the "Sprites/Buttons/FBLogin" and "FBLogout" pictures is drawn by a text on top
// elsewhere; this picture carries the mark and an arrow into or out of a door.
function fbButton(w, h, login) {
  const [top, bottom, lip] = login ? styles.fb : styles.grey;
  let body = `<defs>${grad('f', top, bottom)}</defs>
    <path d="${rr(1, 7, w - 2, h - 9, h / 2 - 4)}" fill="${lip}"/>
    <path d="${rr(1, 1, w - 2, h - 9, h / 2 - 4)}" fill="url(#f)"/>
    <g transform="translate(24 ${(h - 8) / 2 - 32})">${icons.Facebook}</g>
    <g transform="translate(${w - 92} ${(h - 8) / 2 - 32})">` +
    (login ? stroke('M6 32 H38 M26 20 L38 32 L26 44', 6) + stroke('M44 10 H58 V54 H44', 6)
      : stroke('M24 32 H56 M44 20 L56 32 L44 44', 6) + stroke('M20 10 H6 V54 H20', 6)) + '</g>';
  return svg(w, h, body);
}

// The plate under the letter selector, drawn in the scene (100 px a unit): 3.96 x 1.52 units.
function selectorPlate(w, h) {
  return svg(w, h, `<path d="${rr(2, 6, w - 4, h - 8, 36)}" fill="#9FB0D4"/><path d="${rr(2, 2, w - 4, h - 8, 36)}" fill="#E9EFFA"/>` +
    `<path d="${rr(38, 12, 120, h - 28, 22)}" fill="#FFFFFF"/><path d="${rr(w - 158, 12, 120, h - 28, 22)}" fill="#FFFFFF"/>`);
}

// A soft dark toast behind short hints.
function toast(w, h) {
  return svg(w, h, `<path d="${rr(1, 1, w - 2, h - 2, h / 2 - 1)}" fill="#0A1636" fill-opacity="0.9" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="2"/>`);
}

// A text field: white with a blue edge.
function field(w, h) {
  return svg(w, h, `<path d="${rr(2, 2, w - 4, h - 4, 20)}" fill="#FFFFFF" stroke="#3D8BFF" stroke-width="4"/>`);
}

// A framed panel for lists (leaderboard, avatar picker): a light inset on a card.
function well(w, h) {
  return svg(w, h, `<path d="${rr(1, 1, w - 2, h - 2, 24)}" fill="#EEF3FB" stroke="#D2DCEE" stroke-width="2"/>`);
}

// The calendar leaf of the daily bonus.
function calendar(w, h) {
  return svg(w, h, `<path d="${rr(2, 6, w - 4, h - 8, 20)}" fill="#D5DEEE"/><path d="${rr(2, 2, w - 4, h - 8, 20)}" fill="#FFFFFF" stroke="#C8D4EA" stroke-width="2"/>` +
    `<path d="M2 22 A20 20 0 0 1 22 2 H${w - 22} A20 20 0 0 1 ${w - 2} 22 V36 H2 Z" fill="${P.red}"/>` +
    `<circle cx="${w * 0.3}" cy="18" r="5" fill="#FFFFFF"/><circle cx="${w * 0.7}" cy="18" r="5" fill="#FFFFFF"/>`);
}

// The colour tiles of the lobby: a seat-coloured tile with the seat's letter.
function colourTile(top, bottom, lip, w, h) {
  const body = `<defs>${grad('f', top, bottom)}</defs>
    <path d="${rr(2, 8, w - 4, h - 10, 24)}" fill="${lip}"/>
    <path d="${rr(2, 2, w - 4, h - 10, 24)}" fill="url(#f)"/>
    <g transform="translate(${w / 2 - 50} ${(h - 8) / 2 - 50})"><path d="M 68 28 C 62 16, 36 16, 33 31 C 30 46, 70 50, 67 68 C 64 84, 35 84, 29 70" fill="none" stroke="#FFFFFF" stroke-width="13" stroke-linecap="round"/></g>`;
  return svg(w, h, body);
}

// The fixed pictures of the kit, by resource path.
function fixedSprites() {
  const out = {
    'Sprites/UI/Bg': background(),
    // The playing screens keep two windows open onto the board and the letter selector, which are
    // drawn by the scene camera; their rectangles match the board of 7 x 7 cells and the selector.
    'Sprites/UI/BgPlay': background([
      { x: 40, y: 344, w: 640, h: 640, r: 32 },
      { x: 192, y: 1008, w: 336, h: 144, r: 40 },
    ]),
    'Sprites/UI/Coin': coin(64),
    'Sprites/Wing': coin(64),
    'Sprites/UI/Ring': ring(136, 12),
    'Sprites/UI/AvatarDisc': avatarDisc(128),
    'Sprites/AvatarFrame': avatarCell(160),
    'Sprites/UI/SeatRed': seatPanel(P.red, '#FDE3E2', 336, 192),
    'Sprites/UI/SeatGreen': seatPanel(P.green, '#DDF3E2', 336, 192),
    'Sprites/UI/Versus': versus(128),
    'Sprites/UI/PotEmpty': pot(160, 100, false),
    'Sprites/UI/PotFull': pot(160, 100, true),
    'Sprites/UI/Crown': crown(100, 70),
    'Sprites/UI/RibbonGold': ribbon(P.coin, P.goldLip, 320, 104),
    'Sprites/UI/RibbonBlue': ribbon('#3D8BFF', P.blueLip, 320, 104),
    'Sprites/UI/RibbonGrey': ribbon('#8A97B1', P.greyLip, 320, 104),
    'Sprites/UI/Spinner': spinner(120),
    'Sprites/UI/Checkmark': checkBadge(56),
    'Sprites/UI/PickedFrame': pickedFrame(160),
    'Sprites/UI/AvatarDefault': defaultAvatar(128),
    'Sprites/UI/Logo': logo(480, 160),
    'Sprites/UI/Badge': badge(56),
    'Sprites/UI/CoinPill': pill('#FFF6D6', '#F0C419', 256, 56),
    'Sprites/UI/Toast': toast(560, 96),
    'Sprites/UI/SelectorPlate': selectorPlate(396, 152),
    'Sprites/UI/Field': field(496, 88),
    'Sprites/UI/Calendar': calendar(240, 144),
    'Sprites/UI/TileRed': colourTile('#F2554F', P.red, P.redLip, 200, 144),
    'Sprites/UI/TileGreen': colourTile('#3FB85B', P.green, P.greenLip, 200, 144),
    'Sprites/Buttons/FBLogin': fbButton(416, 96, true),
    'Sprites/Buttons/FBLogout': fbButton(416, 96, false),
  };
  for (const name of Object.keys(icons)) out[`Sprites/UI/Icon/${name}`] = icon(name);
  for (const name of GAMES) out[`Sprites/UI/Game/${name}`] = gameIcon(name);
  return out;
}

// Sized pictures: "Card_600x460", "Btn_blue_432x104", "Round_blue_104", "Well_640x600".
function sizedSprite(name) {
  let m;
  if ((m = /^Card_(\d+)x(\d+)$/.exec(name))) return card(+m[1], +m[2]);
  if ((m = /^Btn_(\w+?)_(\d+)x(\d+)$/.exec(name))) return button(m[1], +m[2], +m[3], false);
  if ((m = /^Pill_(\w+?)_(\d+)x(\d+)$/.exec(name))) return button(m[1], +m[2], +m[3], true);
  if ((m = /^Round_(\w+?)_(\d+)$/.exec(name))) return roundButton(m[1], +m[2]);
  if ((m = /^Well_(\d+)x(\d+)$/.exec(name))) return well(+m[1], +m[2]);
  throw new Error('unknown sized sprite ' + name);
}

function writeFixed() {
  for (const [resource, text] of Object.entries(fixedSprites())) write(resource, text);
}

module.exports = { P, CARD_MARGIN, write, sizedSprite, writeFixed, svg };

if (require.main === module) writeFixed();
