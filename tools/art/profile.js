#!/usr/bin/env node
// Draws the profile pictures of the game as SVG files under assets/:
//   User_avatar/1..30      the 30 built-in avatars: friendly characters from a seeded generator
//   Sprites/Buttons/SoundOn, Sprites/Buttons/SoundOff   the sound button of the settings fan
// The coin ("Sprites/Wing") and the avatar cell ("Sprites/AvatarFrame") belong to the interface
// kit, tools/art/ui.js. Run from anywhere: node tools/art/profile.js. The output is committed.
'use strict';

const fs = require('fs');
const path = require('path');

const assets = path.join(__dirname, '..', '..', 'assets');

function write(resourcePath, svg) {
  const file = path.join(assets, resourcePath + '.svg');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, svg.trim().split('\n').map((l) => l.trimEnd()).filter((l) => l.trim() !== '').join('\n') + '\n');
}

function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6D2B79F5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const backgrounds = ['#5C8DF6', '#F6A04D', '#53C3A6', '#E86A8A', '#8C6CE8', '#F2C94C', '#4FB3E8', '#7DC95E',
  '#F07F5A', '#5E72D8', '#3FB8AF', '#D46FC9', '#FFB547', '#6FA8DC', '#9CCB55'];
const skins = ['#FFDBB5', '#F5C69A', '#E8B07E', '#D39466', '#B87A4B', '#8D5A34', '#6B4226', '#FFE3CC'];
const hairs = ['#2B1B12', '#4A2E1C', '#7A4A26', '#B5651D', '#E3B04B', '#F4D58D', '#1C1C28', '#9E9E9E', '#C0392B', '#5D3FD3'];
const shirts = ['#2F6FE4', '#E53935', '#2E9E48', '#F5B800', '#8E44AD', '#16A085', '#F06292', '#34495E', '#FF7043', '#00ACC1'];
const ink = '#2B2130';

function darker(hex, f) {
  const n = parseInt(hex.slice(1), 16);
  const c = [n >> 16, (n >> 8) & 255, n & 255].map((v) => Math.max(0, Math.min(255, Math.round(v * f))));
  return '#' + c.map((v) => v.toString(16).padStart(2, '0')).join('').toUpperCase();
}

// Background patterns, kept inside the round picture.
const pattern = [
  (c) => [0, 1, 2, 3, 4, 5, 6, 7].map((i) => `<circle cx="${(100 + 78 * Math.cos(i * 0.785)).toFixed(1)}" cy="${(100 + 78 * Math.sin(i * 0.785)).toFixed(1)}" r="9" fill="${c}"/>`).join(''),
  (c) => `<circle cx="150" cy="54" r="28" fill="${c}"/><circle cx="44" cy="140" r="22" fill="${c}"/>`,
  (c) => `<circle cx="100" cy="100" r="80" fill="none" stroke="${c}" stroke-width="14"/>`,
  (c) => [0, 1, 2, 3, 4, 5].map((i) => `<path d="M100 100 L${(100 + 98 * Math.cos(i * 1.047)).toFixed(1)} ${(100 + 98 * Math.sin(i * 1.047)).toFixed(1)} L${(100 + 98 * Math.cos(i * 1.047 + 0.4)).toFixed(1)} ${(100 + 98 * Math.sin(i * 1.047 + 0.4)).toFixed(1)} Z" fill="${c}"/>`).join(''),
  () => '',
];

// Faces: [path, top of the head, half width]
const faces = [
  (s) => `<ellipse cx="100" cy="108" rx="46" ry="52" fill="${s}"/>`,
  (s) => `<circle cx="100" cy="110" r="50" fill="${s}"/>`,
  (s) => `<rect x="54" y="58" width="92" height="104" rx="40" fill="${s}"/>`,
  (s) => `<path d="M54 96 Q54 56 100 56 Q146 56 146 96 Q146 160 100 162 Q54 160 54 96 Z" fill="${s}"/>`,
];

const hairStyles = [
  (c) => `<path d="M52 104 Q48 50 100 48 Q152 50 148 104 Q140 74 118 70 Q96 84 66 76 Q56 88 52 104 Z" fill="${c}"/>`,   // short
  (c) => `<path d="M56 96 L62 58 L76 72 L86 46 L100 66 L114 44 L124 70 L140 56 L144 96 Q100 70 56 96 Z" fill="${c}"/>`,   // spiky
  (c) => `<path d="M46 150 Q38 50 100 46 Q162 50 154 150 L140 150 Q142 84 100 76 Q58 84 60 150 Z" fill="${c}"/>`,        // bob
  (c) => `<path d="M46 172 Q30 50 100 44 Q170 50 154 172 L138 172 Q146 90 100 78 Q54 90 62 172 Z" fill="${c}"/>`,        // long
  (c) => `<circle cx="100" cy="40" r="20" fill="${c}"/><path d="M52 100 Q50 52 100 52 Q150 52 148 100 Q128 70 100 70 Q72 70 52 100 Z" fill="${c}"/>`, // bun
  (c) => [[62, 70], [80, 54], [100, 48], [120, 54], [138, 70], [52, 92], [148, 92]].map(([x, y]) => `<circle cx="${x}" cy="${y}" r="20" fill="${c}"/>`).join(''), // curly
  (c) => `<path d="M88 80 Q90 36 100 30 Q110 36 112 80 Z" fill="${c}"/>`,                                                // mohawk
  (c) => `<path d="M52 100 Q50 50 104 50 Q150 54 148 96 Q120 60 84 72 Q64 78 52 100 Z" fill="${c}"/>`,                  // side part
  (c) => `<path d="M52 100 Q50 50 100 50 Q150 50 148 100 Q130 70 100 70 Q70 70 52 100 Z" fill="${c}"/><path d="M146 84 Q176 110 160 160 Q150 130 140 104 Z" fill="${c}"/>`, // ponytail
  () => '',                                                                                                              // bald
];

const eyes = [
  () => `<circle cx="82" cy="104" r="7" fill="${ink}"/><circle cx="118" cy="104" r="7" fill="${ink}"/><circle cx="84" cy="102" r="2.5" fill="#FFFFFF"/><circle cx="120" cy="102" r="2.5" fill="#FFFFFF"/>`,
  () => `<path d="M72 106 Q82 96 92 106" stroke="${ink}" stroke-width="5" fill="none" stroke-linecap="round"/><path d="M108 106 Q118 96 128 106" stroke="${ink}" stroke-width="5" fill="none" stroke-linecap="round"/>`,
  () => `<ellipse cx="82" cy="104" rx="9" ry="11" fill="#FFFFFF"/><ellipse cx="118" cy="104" rx="9" ry="11" fill="#FFFFFF"/><circle cx="84" cy="106" r="5" fill="${ink}"/><circle cx="120" cy="106" r="5" fill="${ink}"/>`,
  () => `<circle cx="82" cy="104" r="7" fill="${ink}"/><path d="M108 104 Q118 96 128 104" stroke="${ink}" stroke-width="5" fill="none" stroke-linecap="round"/>`,
];

const mouths = [
  () => `<path d="M84 132 Q100 146 116 132" stroke="${ink}" stroke-width="5" fill="none" stroke-linecap="round"/>`,
  () => `<path d="M82 128 Q100 152 118 128 Z" fill="#8E2A3B"/><path d="M88 130 H112 L110 134 H90 Z" fill="#FFFFFF"/>`,
  () => `<ellipse cx="100" cy="136" rx="8" ry="7" fill="#8E2A3B"/>`,
  () => `<path d="M88 134 Q100 140 112 134" stroke="${ink}" stroke-width="5" fill="none" stroke-linecap="round"/>`,
  () => `<path d="M84 130 Q100 148 116 130" stroke="${ink}" stroke-width="5" fill="none" stroke-linecap="round"/><path d="M96 138 Q100 148 106 138 Z" fill="#F06292"/>`,
];

const accessories = [
  () => '',
  () => `<circle cx="82" cy="104" r="15" fill="#FFFFFF" fill-opacity="0.25" stroke="#222" stroke-width="4"/><circle cx="118" cy="104" r="15" fill="#FFFFFF" fill-opacity="0.25" stroke="#222" stroke-width="4"/><path d="M97 104 H103" stroke="#222" stroke-width="4"/>`,
  () => `<path d="M64 96 H136 V108 Q136 120 120 120 Q104 120 102 108 H98 Q96 120 80 120 Q64 120 64 108 Z" fill="#1C1C28"/>`,
  (c) => `<path d="M48 82 Q52 40 100 40 Q148 40 152 82 Z" fill="${c}"/><path d="M40 82 H170 Q170 92 150 92 H40 Z" fill="${darker(c, 0.75)}"/>`,           // cap
  (c) => `<path d="M50 88 Q50 36 100 36 Q150 36 150 88 Z" fill="${c}"/><rect x="46" y="80" width="108" height="16" rx="8" fill="${darker(c, 0.75)}"/><circle cx="100" cy="32" r="10" fill="${darker(c, 0.75)}"/>`, // beanie
  (c) => `<path d="M50 108 Q50 46 100 46 Q150 46 150 108" stroke="#333" stroke-width="8" fill="none"/><rect x="38" y="96" width="20" height="34" rx="8" fill="${c}"/><rect x="142" y="96" width="20" height="34" rx="8" fill="${c}"/>`, // headphones
  (c) => `<path d="M112 54 L140 40 L140 68 Z M112 54 L84 40 L84 68 Z" fill="${c}"/><circle cx="112" cy="54" r="6" fill="${darker(c, 0.7)}"/>`.replace(/112/g, '128').replace(/84/g, '100').replace(/140/g, '156'), // bow
  () => `<circle cx="52" cy="124" r="5" fill="#F5B800"/><circle cx="148" cy="124" r="5" fill="#F5B800"/>`,                // earrings
  (c, hair) => `<path d="M70 124 Q100 114 130 124 Q128 132 116 128 Q100 124 84 128 Q72 132 70 124 Z" fill="${hair}"/>`, // moustache
  (c, hair) => `<path d="M56 116 Q60 170 100 172 Q140 170 144 116 Q136 146 100 148 Q64 146 56 116 Z" fill="${hair}"/>`,   // beard
  () => `<path d="M70 50 L80 26 L92 44 L100 20 L108 44 L120 26 L130 50 Z" fill="#F5B800" stroke="#C98A00" stroke-width="3" stroke-linejoin="round"/>`, // crown
];

function avatar(n) {
  const r = rng(n * 9973 + 17);
  const pick = (a) => a[Math.floor(r() * a.length)];
  const bg = backgrounds[(n * 7) % backgrounds.length];
  const skin = skins[(n * 5 + Math.floor(r() * 3)) % skins.length];
  const hair = hairs[(n * 3 + Math.floor(r() * 4)) % hairs.length];
  const shirt = shirts[(n * 7 + 3) % shirts.length];
  const face = faces[n % faces.length];
  const hairStyle = hairStyles[(n * 7) % hairStyles.length];
  const accessory = accessories[(n * 3 + 1) % accessories.length];
  const hasHat = accessory === accessories[3] || accessory === accessories[4];
  const cheeks = r() < 0.5 ? `<circle cx="72" cy="124" r="8" fill="#FF8A80" fill-opacity="0.5"/><circle cx="128" cy="124" r="8" fill="#FF8A80" fill-opacity="0.5"/>` : '';
  const freckles = r() < 0.25 ? [[74, 118], [80, 124], [68, 124], [126, 118], [120, 124], [132, 124]].map(([x, y]) => `<circle cx="${x}" cy="${y}" r="2" fill="${darker(skin, 0.7)}"/>`).join('') : '';
  const brows = r() < 0.6 ? `<path d="M72 88 Q82 82 92 88" stroke="${darker(hair, 0.9)}" stroke-width="4" fill="none" stroke-linecap="round"/><path d="M108 88 Q118 82 128 88" stroke="${darker(hair, 0.9)}" stroke-width="4" fill="none" stroke-linecap="round"/>` : '';
  return `<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
  <title>Avatar ${n}</title>
  <circle cx="100" cy="100" r="100" fill="${bg}"/>
  ${pattern[n % pattern.length](darker(bg, 1.12))}
  <path d="M34 200 Q36 160 100 158 Q164 160 166 200 Z" fill="${shirt}"/>
  <path d="M84 158 Q100 172 116 158 L112 150 H88 Z" fill="${darker(skin, 0.9)}"/>
  <ellipse cx="52" cy="112" rx="9" ry="13" fill="${darker(skin, 0.95)}"/><ellipse cx="148" cy="112" rx="9" ry="13" fill="${darker(skin, 0.95)}"/>
  ${face(skin)}
  ${hasHat ? '' : hairStyle(hair)}
  ${brows}
  ${eyes[(n + Math.floor(n / 4)) % eyes.length]()}
  <path d="M97 112 Q100 120 103 112" stroke="${darker(skin, 0.8)}" stroke-width="3" fill="none" stroke-linecap="round"/>
  ${mouths[(n * 2 + Math.floor(n / 5)) % mouths.length]()}
  ${cheeks}${freckles}
  ${accessory(pick(shirts), hair)}
</svg>`;
}

// The sound button: a round button like the others of the fan, with a speaker.
function speaker(on) {
  const [top, bottom, lip] = on ? ['#3FB85B', '#2E9E48', '#145A24'] : ['#8A97B1', '#6B7894', '#4A5670'];
  const waves = on
    ? `<path d="M66 46 Q76 60 66 74" stroke="#FFFFFF" stroke-width="7" fill="none" stroke-linecap="round"/>
  <path d="M76 36 Q94 60 76 84" stroke="#FFFFFF" stroke-width="7" fill="none" stroke-linecap="round"/>`
    : `<path d="M68 48 L92 72 M92 48 L68 72" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>`;
  return `
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">
  <title>Sound ${on ? 'on' : 'off'}</title>
  <defs><linearGradient id="f" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${top}"/><stop offset="1" stop-color="${bottom}"/></linearGradient></defs>
  <circle cx="60" cy="63" r="56" fill="${lip}"/>
  <circle cx="60" cy="58" r="56" fill="url(#f)"/>
  <ellipse cx="60" cy="34" rx="39" ry="20" fill="#FFFFFF" fill-opacity="0.13"/>
  <path d="M26 48 L40 48 L58 32 L58 84 L40 68 L26 68 Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round"/>
  ${waves}
</svg>`;
}

for (let n = 1; n <= 30; ++n) write(`User_avatar/${n}`, avatar(n));
write('Sprites/Buttons/SoundOn', speaker(true));
write('Sprites/Buttons/SoundOff', speaker(false));
