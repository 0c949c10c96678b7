#!/usr/bin/env node
// Draws the profile and presentation pictures of the game as SVG files under assets/:
//   User_avatar/1..30      the 30 built-in avatars (distinct colours and faces)
//   Sprites/Buttons/SoundOn, Sprites/Buttons/SoundOff   the sound button
//   Sprites/Wing           the coin ("wing") of the coin flights
//   Sprites/AvatarFrame    the frame of an avatar cell in the picker
// Run from anywhere: node tools/art/profile.js. The output is committed; rerun after a change.
'use strict';

const fs = require('fs');
const path = require('path');

const assets = path.join(__dirname, '..', '..', 'assets');

function write(resourcePath, svg) {
  const file = path.join(assets, resourcePath + '.svg');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, svg.trim() + '\n');
}

function hsl(h, s, l) {
  return `hsl(${Math.round(h)}, ${s}%, ${l}%)`;
}

// Hair styles drawn above the face, picked by avatar number.
const hairStyles = [
  (c) => `<path d="M58 92 Q100 30 142 92 Q128 64 100 62 Q72 64 58 92 Z" fill="${c}"/>`,
  (c) => `<path d="M54 100 Q52 44 100 42 Q148 44 146 100 L136 84 Q100 56 64 84 Z" fill="${c}"/>`,
  (c) => `<circle cx="100" cy="52" r="16" fill="${c}"/><path d="M60 88 Q100 48 140 88 Q100 70 60 88 Z" fill="${c}"/>`,
  (c) => `<path d="M60 86 L70 52 L84 74 L100 46 L116 74 L130 52 L140 86 Q100 66 60 86 Z" fill="${c}"/>`,
  (c) => `<path d="M52 120 Q48 40 100 40 Q152 40 148 120 L140 120 Q138 70 100 66 Q62 70 60 120 Z" fill="${c}"/>`,
  () => '',
];

const eyeStyles = [
  (ink) => `<circle cx="84" cy="100" r="6" fill="${ink}"/><circle cx="116" cy="100" r="6" fill="${ink}"/>`,
  (ink) => `<path d="M76 100 Q84 92 92 100" stroke="${ink}" stroke-width="4" fill="none" stroke-linecap="round"/>` +
    `<path d="M108 100 Q116 92 124 100" stroke="${ink}" stroke-width="4" fill="none" stroke-linecap="round"/>`,
  (ink) => `<rect x="74" y="92" width="20" height="14" rx="4" fill="none" stroke="${ink}" stroke-width="3"/>` +
    `<rect x="106" y="92" width="20" height="14" rx="4" fill="none" stroke="${ink}" stroke-width="3"/>` +
    `<line x1="94" y1="98" x2="106" y2="98" stroke="${ink}" stroke-width="3"/>` +
    `<circle cx="84" cy="99" r="3" fill="${ink}"/><circle cx="116" cy="99" r="3" fill="${ink}"/>`,
];

const mouthStyles = [
  (ink) => `<path d="M84 126 Q100 140 116 126" stroke="${ink}" stroke-width="4" fill="none" stroke-linecap="round"/>`,
  (ink) => `<ellipse cx="100" cy="130" rx="9" ry="6" fill="${ink}"/>`,
  (ink) => `<line x1="88" y1="130" x2="112" y2="130" stroke="${ink}" stroke-width="4" stroke-linecap="round"/>`,
  (ink) => `<path d="M82 124 Q100 146 118 124 Z" fill="${ink}"/>`,
  (ink) => `<path d="M86 130 Q93 124 100 130 Q107 136 114 130" stroke="${ink}" stroke-width="4" fill="none" stroke-linecap="round"/>`,
];

const skinTones = [
  [30, 60, 85], [28, 55, 72], [25, 45, 58], [22, 40, 42], [35, 70, 80],
];

function avatar(n) {
  const hue = ((n - 1) * 137.508) % 360;  // golden angle: neighbours never look alike
  const background = hsl(hue, 65, 55);
  const ring = hsl(hue, 70, 35);
  const [sh, ss, sl] = skinTones[n % skinTones.length];
  const skin = hsl(sh, ss, sl);
  const hair = hsl((hue + 180) % 360, 45, 20 + (n % 4) * 8);
  const ink = '#2b2b2b';
  const shirt = hsl((hue + 60) % 360, 60, 45);
  const face = n % 2 === 0
    ? `<ellipse cx="100" cy="106" rx="44" ry="50" fill="${skin}"/>`
    : `<rect x="58" y="60" width="84" height="96" rx="38" fill="${skin}"/>`;
  const cheeks = n % 3 === 0
    ? `<circle cx="74" cy="120" r="7" fill="${hsl(0, 70, 75)}" opacity="0.6"/><circle cx="126" cy="120" r="7" fill="${hsl(0, 70, 75)}" opacity="0.6"/>`
    : '';
  return `
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
  <title>Avatar ${n}</title>
  <circle cx="100" cy="100" r="98" fill="${background}" stroke="${ring}" stroke-width="4"/>
  <path d="M36 184 Q100 132 164 184 Q100 206 36 184 Z" fill="${shirt}"/>
  ${face}
  ${hairStyles[n % hairStyles.length](hair)}
  ${eyeStyles[Math.floor(n / 6) % eyeStyles.length](ink)}
  ${mouthStyles[Math.floor(n / 2) % mouthStyles.length](ink)}
  ${cheeks}
</svg>`;
}

function speaker(on) {
  const waves = on
    ? `<path d="M74 42 Q86 60 74 78" stroke="#ffffff" stroke-width="6" fill="none" stroke-linecap="round"/>
  <path d="M84 32 Q104 60 84 88" stroke="#ffffff" stroke-width="6" fill="none" stroke-linecap="round"/>`
    : `<line x1="72" y1="44" x2="100" y2="76" stroke="#ffffff" stroke-width="7" stroke-linecap="round"/>
  <line x1="100" y1="44" x2="72" y2="76" stroke="#ffffff" stroke-width="7" stroke-linecap="round"/>`;
  const fill = on ? '#2e9e4f' : '#9a9a9a';
  return `
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">
  <title>Sound ${on ? 'on' : 'off'}</title>
  <circle cx="60" cy="60" r="56" fill="${fill}" stroke="#ffffff" stroke-width="4"/>
  <path d="M24 48 L40 48 L60 30 L60 90 L40 72 L24 72 Z" fill="#ffffff"/>
  ${waves}
</svg>`;
}

const wing = `
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <title>Wing coin</title>
  <circle cx="32" cy="32" r="30" fill="#f2b824" stroke="#b37a0c" stroke-width="3"/>
  <circle cx="32" cy="32" r="22" fill="#ffd451" stroke="#d99a16" stroke-width="2"/>
  <path d="M16 34 Q24 18 32 30 Q40 18 48 34 Q40 28 32 40 Q24 28 16 34 Z" fill="#b37a0c"/>
</svg>`;

const frame = `
<svg xmlns="http://www.w3.org/2000/svg" width="160" height="160" viewBox="0 0 160 160">
  <title>Avatar cell</title>
  <rect x="4" y="4" width="152" height="152" rx="24" fill="#ffffff" fill-opacity="0.15" stroke="#ffffff" stroke-width="4"/>
</svg>`;

for (let n = 1; n <= 30; ++n) write(`User_avatar/${n}`, avatar(n));
write('Sprites/Buttons/SoundOn', speaker(true));
write('Sprites/Buttons/SoundOff', speaker(false));
write('Sprites/Wing', wing);
write('Sprites/AvatarFrame', frame);
