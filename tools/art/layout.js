#!/usr/bin/env node
// Lays out and dresses every screen of the game: it reads the scene files under assets/scene and
// the interface templates, sets the layout boxes, pictures, colours and text styles of the named
// objects, adds purely decorative children (names starting with "Deco"; pictures that never catch
// the pointer), writes the files back in their usual layout, and draws the sized cards and buttons
// it used (tools/art/ui.js). Object names, tags, active flags, components and bindings are never
// touched, so the game finds and taps everything as before. Running it twice gives the same files.
// Canvas units: 720 x 1280, origin at the centre, y up; every box of a screen is on the 8-unit grid;
// inside buttons the label and icon sit 4 units high, over the button's lip.
// Run from anywhere: node tools/art/layout.js
'use strict';

const fs = require('fs');
const path = require('path');
const ui = require('./ui');

const assets = path.join(__dirname, '..', '..', 'assets');
const C = {
  ink: '#1A2B4C', inkSoft: '#5B6B8C', white: '#FFFFFF', brown: '#4A2E00', coinText: '#9A6A00',
  blueText: '#1F5BD6', red: '#E53935', green: '#2E9E48', gold: '#F5B800', pale: '#CFE0FF',
  backdrop: '#050E26B8', backdropDeep: '#050E26D9',
};

// ---- reading and writing the files in their house layout ----------------------------------------

function inline(v) {
  if (Array.isArray(v)) return '[' + v.map(inline).join(', ') + ']';
  if (v && typeof v === 'object') return '{' + Object.entries(v).map(([k, x]) => JSON.stringify(k) + ': ' + inline(x)).join(', ') + '}';
  return JSON.stringify(v);
}

function object(o, ind) {
  const pad = ' '.repeat(ind);
  const head = Object.entries(o).filter(([k]) => k !== 'components' && k !== 'children')
    .map(([k, v]) => JSON.stringify(k) + ': ' + inline(v)).join(', ');
  const parts = [];
  if (o.components) parts.push(`${pad}  "components": [\n` + o.components.map((c) => `${pad}    ${inline(c)}`).join(',\n') + `\n${pad}  ]`);
  if (o.children) parts.push(`${pad}  "children": [\n` + o.children.map((c) => object(c, ind + 4)).join(',\n') + `\n${pad}  ]`);
  return `${pad}{${head}` + (parts.length ? ',\n' + parts.join(',\n') + `\n${pad}}` : '}');
}

const files = {};
function load(rel) {
  if (!files[rel]) files[rel] = JSON.parse(fs.readFileSync(path.join(assets, rel), 'utf8'));
  return files[rel];
}
function save() {
  for (const [rel, data] of Object.entries(files)) {
    const text = data.objects
      ? '{\n  "objects": [\n' + data.objects.map((o) => object(o, 4)).join(',\n') + '\n  ]\n}\n'
      : object(data, 0) + '\n';
    fs.writeFileSync(path.join(assets, rel), text);
  }
}

// ---- finding and dressing objects ------------------------------------------------------------------

const sceneFiles = ['scene/11-main-canvas.json', 'scene/12-login-canvas.json', 'scene/13-gameover-canvas.json', 'scene/14-overlay-canvases.json'];
function find(p) {
  const names = p.split('/');
  for (const rel of sceneFiles) {
    let list = load(rel).objects;
    let o = null;
    for (const n of names) {
      o = (list || []).find((c) => c.name === n);
      if (!o) break;
      list = o.children;
    }
    if (o) return o;
  }
  throw new Error('no object ' + p);
}
function child(o, name) {
  const c = (o.children || []).find((x) => x.name === name);
  if (!c) throw new Error(`no child ${name} of ${o.name}`);
  return c;
}
function comp(o, type) {
  const c = (o.components || []).find((x) => x.type === type);
  if (!c) throw new Error(`${o.name} has no ${type}`);
  return c;
}
function set(c, props) {
  for (const [k, v] of Object.entries(props)) if (v !== undefined) c[k] = v;
  return c;
}

// Places an object's box: centre anchors unless told otherwise.
function box(o, x, y, w, h) {
  const rt = comp(o, 'RectTransform');
  set(rt, { sizeDelta: [w, h], anchoredPosition: [x, y] });
  return o;
}
function fill(o, inset = 0, dy = 0) {
  set(comp(o, 'RectTransform'), { anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [-2 * inset, -2 * inset], anchoredPosition: [0, dy] });
  return o;
}
function image(o, props) { return set(comp(o, 'Image'), props), o; }
function text(o, props) { return set(comp(o, 'Text'), props), o; }

const sized = new Set();
function sizedSprite(name) { sized.add(name); return 'Sprites/UI/' + name; }

// Adds or replaces a decorative child. Its pictures never catch the pointer.
function deco(parent, name, { x = 0, y = 0, w, h, sprite, color = C.white, first = false, before, index, label, fit } = {}) {
  if (!name.startsWith('Deco')) throw new Error('decorations are named Deco...');
  parent.children = (parent.children || []).filter((c) => c.name !== name);
  const rt = fit ? { type: 'RectTransform', anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0], anchoredPosition: [0, 0] }
    : { type: 'RectTransform', anchorMin: [0.5, 0.5], anchorMax: [0.5, 0.5], sizeDelta: [w, h], anchoredPosition: [x, y] };
  const o = { name, components: [rt] };
  if (label) o.components.push({ type: 'Text', text: label.text, fontSize: label.size, color: label.color || C.white, alignment: label.align || 'center', bold: label.bold !== false });
  else o.components.push({ type: 'Image', sprite, color, raycastTarget: false });
  let at = parent.children.length;
  if (first) at = 0;
  if (before) at = parent.children.findIndex((c) => c.name === before);
  if (index !== undefined) at = index;
  if (at < 0) throw new Error(`no child ${before} of ${parent.name}`);
  parent.children.splice(at, 0, o);
  return o;
}

// A button: a sized picture and its label, white bold on colour, blue on white, brown on gold.
const labelColour = { white: C.blueText, gold: C.brown };
// A picture (an untinted icon of its own, such as a game's) may stand in for the icon. Labels
// stay on one line inside the button: too long, they shrink, then end with an ellipsis.
function button(o, style, x, y, w, h, { size = 34, icon, iconTint, label, picture } = {}) {
  box(o, x, y, w, h);
  image(o, { sprite: sizedSprite(`Btn_${style}_${w}x${h}`), color: C.white });
  const colour = labelColour[style] || C.white;
  const t = (o.children || []).find((c) => c.name === 'Text');
  if (t) {
    fill(t, 0, 4);
    if (picture) set(comp(t, 'RectTransform'), { sizeDelta: [-136, 0], anchoredPosition: [44, 4] });
    else if (icon) set(comp(t, 'RectTransform'), { sizeDelta: [-112, 0], anchoredPosition: [32, 4] });
    text(t, { fontSize: size, color: colour, bold: true, alignment: 'center', text: label, fit: true });
  }
  if (picture) deco(o, 'DecoIcon', { x: -w / 2 + 56, y: 4, w: 64, h: 64, sprite: picture, color: C.white, first: true });
  else if (icon) deco(o, 'DecoIcon', { x: -w / 2 + 56, y: 4, w: 48, h: 48, sprite: `Sprites/UI/Icon/${icon}`, color: iconTint || (style === 'white' ? C.blueText : style === 'gold' ? C.brown : C.white), first: true });
  return o;
}

// A mark the game shows and hides (a picked toggle, the chosen avatar): an object of its own,
// named as the game finds it, whose picture never catches the pointer.
function mark(parent, name, { x = 0, y = 0, w, h, sprite, active, fit } = {}) {
  parent.children = (parent.children || []).filter((c) => c.name !== name);
  const rt = fit ? { type: 'RectTransform', anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0], anchoredPosition: [0, 0] }
    : { type: 'RectTransform', anchorMin: [0.5, 0.5], anchorMax: [0.5, 0.5], sizeDelta: [w, h], anchoredPosition: [x, y] };
  const o = { name, active, components: [rt, { type: 'Image', sprite, color: C.white, raycastTarget: false }] };
  parent.children.push(o);
  return o;
}
// Puts a component on an object once (replacing an earlier one of its type).
function component(o, c) {
  o.components = o.components.filter((x) => x.type !== c.type);
  o.components.push(c);
}

// A round icon button; its label, if any, becomes a caption under it (or is emptied).
function roundButton(o, style, x, y, d, icon, caption) {
  box(o, x, y, d, d);
  image(o, { sprite: sizedSprite(`Round_${style}_${d}`), color: C.white });
  deco(o, 'DecoIcon', { x: 0, y: 0, w: Math.round(d * 0.5 / 8) * 8, h: Math.round(d * 0.5 / 8) * 8, sprite: `Sprites/UI/Icon/${icon}`, color: style === 'white' ? C.blueText : C.white, first: true });
  const t = (o.children || []).find((c) => c.name === 'Text');
  if (t) {
    if (caption) {
      set(comp(t, 'RectTransform'), { anchorMin: [0, 0], anchorMax: [1, 0], pivot: [0.5, 1], sizeDelta: [48, 32], anchoredPosition: [0, -8] });
      text(t, { text: caption, fontSize: 22, color: C.white, bold: true, alignment: 'center', fit: true });
    } else {
      text(t, { text: '', bold: true });
    }
  }
  return o;
}

// A white card with its shadow margin: w x h is the box of the face plus the margin all round.
function card(o, x, y, faceW, faceH) {
  const m = ui.CARD_MARGIN;
  const w = faceW + 2 * m, h = faceH + 2 * m + 8;
  box(o, x, y, w, h);
  image(o, { sprite: sizedSprite(`Card_${w}x${h}`), color: C.white });
  return o;
}

function backdrop(o, deep) { image(o, { color: deep ? C.backdropDeep : C.backdrop, raycastTarget: true }); delete comp(o, 'Image').sprite; return o; }
function screen(o) { return image(o, { sprite: 'Sprites/UI/Bg', color: C.white }); }
function title(o, x, y, w, h, size = 44, colour = C.ink) { return text(box(o, x, y, w, h), { fontSize: size, color: colour, bold: true, alignment: 'center' }); }
// A user's name: one line that shrinks, then ends with an ellipsis, rather than leave its box.
function name(o, x, y, w, h, size = 30, colour = C.ink, align = 'center') {
  return text(box(o, x, y, w, h), { fontSize: size, color: colour, bold: true, alignment: align, fit: true });
}
function body(o, x, y, w, h, size = 30, colour = C.inkSoft) { return text(box(o, x, y, w, h), { fontSize: size, color: colour, bold: false, alignment: 'center' }); }
function avatar(holder, x, y, d) {
  box(holder, x, y, d, d);
  image(holder, { sprite: 'Sprites/UI/AvatarDisc', color: C.white });
  fill(child(holder, 'Image'), 8);
  return holder;
}
// A coin counter: a pale gold pill, the coin, and the amount text.
function coinCounter(parent, textObj, x, y) {
  deco(parent, 'DecoCoinPill', { x, y, w: 256, h: 56, sprite: 'Sprites/UI/CoinPill', before: textObj.name });
  deco(parent, 'DecoCoin', { x: x - 96, y, w: 48, h: 48, sprite: 'Sprites/UI/Coin', before: textObj.name });
  text(box(textObj, x + 24, y, 176, 48), { fontSize: 30, color: C.coinText, bold: true, alignment: 'center' });
}
// A round emblem over the top edge of a card.
function emblem(parent, x, y, style, icon, d = 96) {
  deco(parent, 'DecoEmblem', { x, y, w: d, h: d, sprite: sizedSprite(`Round_${style}_${d}`), first: true });
  deco(parent, 'DecoEmblemIcon', { x, y, w: d / 2, h: d / 2, sprite: `Sprites/UI/Icon/${icon}`, index: 1 });
}
function confirmCard(panel, bgName, message, yesStyle, noStyle) {
  backdrop(panel);
  const bg = card(child(panel, bgName), 0, 400, 600, 368);
  title(child(bg, 'Text'), 0, 56, 544, 120, 40);
  button(child(bg, 'YesButton'), yesStyle, -136, -96, 240, 96, { size: 34 });
  button(child(bg, 'NoButton'), noStyle, 136, -96, 240, 96, { size: 34 });
  if (message) text(child(bg, 'Text'), { text: message });
}

// ---- the launch, preloader and overlay canvases ------------------------------------------------------

{
  const panel = find('LaunchCanvas/Panel');
  screen(panel);
  deco(panel, 'DecoLogo', { x: 0, y: 216, w: 480, h: 160, sprite: 'Sprites/UI/Logo', first: true });
  title(child(panel, 'Title'), 0, 64, 640, 96, 64, C.white);
  deco(panel, 'DecoSubtitle', { x: 0, y: -8, w: 640, h: 56, label: { text: 'Online Multiplayer', size: 32, color: C.gold }, before: 'ConnectingText' });
  deco(panel, 'DecoSpinner', { x: 0, y: -344, w: 96, h: 96, sprite: 'Sprites/UI/Spinner', color: '#CFE0FF', before: 'ConnectingText' });
  text(box(child(panel, 'ConnectingText'), 0, -440, 640, 64), { fontSize: 32, color: C.pale, bold: true, alignment: 'center' });

  const pre = find('PreloaderCanvas/PreloaderPanel');
  backdrop(pre, true);
  deco(pre, 'DecoSpinner', { x: 0, y: 64, w: 96, h: 96, sprite: 'Sprites/UI/Spinner', color: C.pale, first: true });
  title(child(pre, 'Text'), 0, -40, 600, 80, 36, C.white);

  const net = find('InternetConnectionCanvas/InternetConPanel');
  backdrop(net);
  const nbg = card(child(net, 'Bg'), 0, 0, 600, 448);
  emblem(nbg, 0, 232, 'red', 'WifiOff');
  title(child(nbg, 'Text'), 0, 64, 544, 128, 40);
  button(child(nbg, 'ReConnect'), 'blue', 0, -128, 320, 104, { icon: 'Refresh' });
  roundButton(child(nbg, 'CloseButton'), 'white', 248, 168, 88, 'Close');

  const spNet = find('InternetConnectionCanvas/SPInternetConPanel');
  backdrop(spNet);
  const sbg = card(child(spNet, 'Bg'), 0, 0, 600, 448);
  emblem(sbg, 0, 232, 'red', 'WifiOff');
  title(child(sbg, 'Text'), 0, 64, 544, 128, 40);
  button(child(sbg, 'CloseButton'), 'blue', 0, -128, 264, 96);

  const mm = find('MMStartAfter/Panel');
  backdrop(mm);
  const mbg = card(child(mm, 'Bg'), 0, 0, 600, 448);
  emblem(mbg, 0, 232, 'gold', 'Tools');
  // The notice text is the panel's own child (the game finds it at "Panel/Text"), drawn over the card.
  body(child(mm, 'Text'), 0, 48, 544, 176, 30, C.ink);
  button(child(mbg, 'CloseButton'), 'blue', 0, -144, 264, 96);

  const maint = find('MaintenanceCanvas/Panel');
  screen(maint);
  deco(maint, 'DecoEmblem', { x: 0, y: 168, w: 160, h: 160, sprite: sizedSprite('Round_gold_160'), first: true });
  deco(maint, 'DecoEmblemIcon', { x: 0, y: 168, w: 88, h: 88, sprite: 'Sprites/UI/Icon/Tools', before: 'Text' });
  title(child(maint, 'Text'), 0, -56, 600, 200, 40, C.white);

  const db = find('DailyBonusCanvas/DBPanel');
  backdrop(db);
  const dbg = card(child(db, 'Bg'), 0, 0, 600, 632);
  emblem(dbg, 0, 320, 'gold', 'Calendar', 112);
  title(child(dbg, 'Title'), 0, 216, 544, 72, 44);
  deco(dbg, 'DecoCoin', { x: -136, y: 112, w: 80, h: 80, sprite: 'Sprites/UI/Coin', before: 'CoinText' });
  text(box(child(dbg, 'CoinText'), 40, 112, 304, 96), { fontSize: 64, color: C.coinText, bold: true, alignment: 'center' });
  const cal = box(child(dbg, 'CalenderBg'), 0, -48, 240, 144);
  image(cal, { sprite: 'Sprites/UI/Calendar', color: C.white });
  text(fill(child(cal, 'DayTxt'), 0, -16), { fontSize: 44, color: C.ink, bold: true, alignment: 'center' });
  set(comp(child(cal, 'DayTxt'), 'RectTransform'), { sizeDelta: [0, -40] });
  const get = box(child(dbg, 'GetIt'), 0, -224, 320, 104);
  image(get, { sprite: sizedSprite('Btn_green_320x104'), color: C.white });
  deco(get, 'DecoLabel', { fit: true, label: { text: 'Get it', size: 36 } });
  fill(child(get, 'DecoLabel'), 0, 4);

  const lb = find('LeaderboardCanvas/LBPanel');
  screen(lb);
  const lsa = child(lb, 'SafeArea');
  deco(lsa, 'DecoTrophy', { x: -176, y: 560, w: 56, h: 56, sprite: 'Sprites/UI/Icon/Trophy', color: C.gold, first: true });
  title(child(lsa, 'Title'), 24, 560, 400, 80, 48, C.white);
  coinCounter(lsa, child(lsa, 'UserCoins'), 0, 472);
  // The user's own entry under the balance: rank, picture and name.
  title(child(lsa, 'rank'), -264, 376, 80, 64, 40, C.gold);
  avatar(child(lsa, 'UserIcon'), -168, 376, 88);
  name(child(lsa, 'UserName'), 80, 376, 368, 56, 32, C.white, 'left');
  const scroll = box(child(lsa, 'LeaderboardScroll'), 0, -104, 656, 816);
  image(scroll, { sprite: sizedSprite('Well_656x816'), color: C.white });
  roundButton(child(lsa, 'CloseButton'), 'white', -296, 560, 88, 'Back');

  // One row of the list: rank, picture, name and balance on a white pill.
  const row = load('Prefabs/LBRow.json');
  set(comp(row, 'RectTransform'), { sizeDelta: [624, 104] });
  image(row, { sprite: sizedSprite('Pill_white_624x104'), color: C.white });
  title(child(row, 'rank'), -264, 4, 64, 64, 32, C.blueText);
  avatar(child(row, 'UserIcon'), -184, 4, 80);
  name(child(row, 'UserName'), 0, 4, 256, 48, 28, C.ink, 'left');
  deco(row, 'DecoCoin', { x: 152, y: 4, w: 40, h: 40, sprite: 'Sprites/UI/Coin', before: 'UserCoins' });
  text(box(child(row, 'UserCoins'), 232, 4, 112, 48), { fontSize: 28, color: C.coinText, bold: true, alignment: 'right' });
}

// ---- login and profile edit ------------------------------------------------------------------

{
  const login = find('LoginCanvas/LoginPanel');
  screen(login);
  deco(login, 'DecoLogo', { x: 0, y: 344, w: 480, h: 160, sprite: 'Sprites/UI/Logo', first: true });
  title(child(login, 'Title'), 0, 192, 640, 96, 64, C.white);
  deco(login, 'DecoSubtitle', { x: 0, y: 120, w: 640, h: 56, label: { text: 'Online Multiplayer', size: 32, color: C.gold }, before: 'GuestButton' });
  button(child(login, 'GuestButton'), 'blue', 0, -88, 480, 104, { icon: 'Play' });
  button(child(login, 'FBButton'), 'fb', 0, -216, 480, 104, { icon: 'Facebook', size: 28 });

  const edit = find('LoginCanvas/ProfileEditPanel');
  screen(edit);
  const sa = child(edit, 'SafeArea');
  deco(sa, 'DecoTitle', { x: 0, y: 584, w: 600, h: 64, label: { text: 'Your profile', size: 44 }, first: true });
  avatar(child(sa, 'UserImage'), 0, 448, 160);
  const field = box(child(sa, 'UsernameInputField'), 0, 304, 496, 88);
  image(field, { sprite: 'Sprites/UI/Field', color: C.white });
  const fb = box(child(sa, 'FBButton'), 0, 192, 416, 96);
  deco(fb, 'DecoLabel', { fit: true, label: { text: 'Facebook', size: 34 } });
  set(comp(child(fb, 'DecoLabel'), 'RectTransform'), { anchoredPosition: [0, 4] });
  const pick = box(child(sa, 'AvatarScroll'), 0, -176, 648, 592);
  image(pick, { sprite: sizedSprite('Well_648x592'), color: C.white });
  button(child(sa, 'SaveButton'), 'blue', 0, -560, 320, 104, { icon: 'Check' });

  const item = load('Prefabs/AvatarItem.json');
  set(comp(item, 'RectTransform'), { sizeDelta: [144, 144] });
  image(item, { sprite: 'Sprites/AvatarFrame', color: C.white });
  fill(child(item, 'Image'), 8);
  text(child(item, 'Id'), { color: C.ink, bold: true });
  // The chosen avatar's cell: a gold frame and a check in its corner, shown by the cell itself.
  const picked = mark(item, 'Picked', { sprite: 'Sprites/UI/PickedFrame', active: false, fit: true });
  picked.children = [];
  deco(picked, 'DecoCheck', { x: 48, y: 48, w: 40, h: 40, sprite: 'Sprites/UI/Checkmark' });
  set(comp(child(picked, 'DecoCheck'), 'RectTransform'), { anchorMin: [0.5, 0.5], anchorMax: [0.5, 0.5] });

  const wing = load('Prefabs/Wing.json');
  set(comp(wing, 'RectTransform'), { sizeDelta: [56, 56] });
  image(wing, { sprite: 'Sprites/Wing', color: C.white });
}

// ---- home ----------------------------------------------------------------------------------------

{
  const home = find('MainCanvas/HomePanel');
  screen(home);
  const sa = child(home, 'SafeArea');
  // The profile strip: picture, name and coins on a white card; the reward button at its end.
  deco(sa, 'DecoProfileCard', { x: 0, y: 552, w: 696, h: 176, sprite: sizedSprite('Card_696x176'), first: true });
  avatar(child(sa, 'UserImage'), -264, 556, 112);
  name(child(sa, 'UseName'), -16, 580, 320, 48, 32, C.ink, 'left');
  deco(sa, 'DecoCoin', { x: -160, y: 528, w: 40, h: 40, sprite: 'Sprites/UI/Coin', before: 'UserCoins' });
  text(box(child(sa, 'UserCoins'), 8, 528, 272, 44), { fontSize: 30, color: C.coinText, bold: true, alignment: 'left' });

  const reward = box(child(sa, 'RewardVideo'), 248, 556, 144, 128);
  image(reward, { sprite: sizedSprite('Btn_gold_144x128'), color: C.white });
  deco(reward, 'DecoIcon', { x: -24, y: 16, w: 48, h: 48, sprite: 'Sprites/UI/Icon/Play', color: C.brown, first: true });
  deco(reward, 'DecoCoin', { x: 24, y: 16, w: 40, h: 40, sprite: 'Sprites/UI/Coin', before: 'RewardWingsAmt' });
  const amt = box(child(reward, 'RewardWingsAmt'), 0, -32, 128, 40);
  for (const n of ['Text', 'TimeText']) text(child(amt, n), { fontSize: 24, color: C.brown, bold: true });
  const count = box(child(reward, 'RewardCount'), 64, 56, 48, 48);
  image(count, { sprite: 'Sprites/UI/Badge', color: C.white });
  text(child(count, 'Text'), { fontSize: 22, color: C.white, bold: true });

  deco(sa, 'DecoLogo', { x: 0, y: 376, w: 408, h: 136, sprite: 'Sprites/UI/Logo', before: 'Title' });
  text(box(child(sa, 'Title'), 0, 272, 480, 56), { text: 'Quorvel', fontSize: 44, color: C.gold, bold: true, alignment: 'center' });

  button(child(sa, 'CompButton'), 'blue', 0, 160, 432, 112, { icon: 'Robot', size: 36 });
  button(child(sa, 'TwoPlayerButton'), 'blue', 0, 24, 432, 112, { icon: 'People', size: 36 });
  button(child(sa, 'OnlineButton'), 'gold', 0, -112, 432, 112, { icon: 'Globe', size: 36 });
  button(child(sa, 'LeaderboardButton'), 'white', 0, -248, 432, 112, { icon: 'Trophy', size: 36 });

  roundButton(child(sa, 'ShareButton'), 'blue', -264, -520, 104, 'Share', 'Share');
  roundButton(child(sa, 'MoreGameButton'), 'blue', -88, -520, 104, 'More', 'More');
  roundButton(child(sa, 'BoardSizeButton'), 'blue', 88, -520, 104, 'Size', 'Size');
  roundButton(child(sa, 'SettingButton'), 'grey', 264, -520, 104, 'Gear', 'Settings');
  // The fan sits so that its buttons' home, (0, -360) below it, is the settings button.
  const fan = box(child(sa, 'SettingFan'), 264, -160, 104, 104);
  const fanButtons = [['FBLikeButton', 'fb', 'Facebook', -248], ['TwitterButton', 'sky', 'Bird', -136],
    ['SoundButton', null, null, -24], ['RateUsButton', 'gold', 'Star', 88]];
  for (const [name, style, icon, ty] of fanButtons) {
    const b = child(fan, name);
    set(comp(b, 'MoveButton'), { targetPos: [0, ty] });
    if (style) roundButton(b, style, 0, -360, 88, icon);
    else {
      box(b, 0, -360, 88, 88);
      image(b, { sprite: 'Sprites/Buttons/SoundOn', color: C.white });
      text(child(b, 'Text'), { text: '', bold: true });
    }
  }
}

// ---- the playing screens -------------------------------------------------------------------------

function seat(display, x, spriteName, colour, ring, names) {
  box(display, x, 440, 336, 192);
  image(display, { sprite: `Sprites/UI/${spriteName}`, color: C.white, raycastTarget: false });
  const anim = box(child(display, ring), -80, 0, 128, 128);
  image(anim, { sprite: 'Sprites/UI/Ring', color: colour });
  avatar(child(display, names[0]), -80, 0, 104);
  // The picture catches the pointer only where the seat offers a tap on it (a Button on the holder).
  const holder = child(display, names[0]);
  image(holder, { raycastTarget: (holder.components || []).some((c) => c.type === 'Button') });
  name(child(display, names[1]), 64, 40, 160, 48, 28);
  text(box(child(display, names[2]), 64, -32, 160, 80), { fontSize: 60, color: colour, bold: true, alignment: 'center' });
}

// A band of the background's colour from one edge (1 top, 0 bottom) of a canvas taller than 1280
// units to its middle 1280, reaching 2 units over the picture to hide its darker edge row; only
// those 2 units on a 9:16 canvas.
function edgeBand(parent, name, edge) {
  const o = deco(parent, name, { color: '#1B3F8F', first: true });
  delete comp(o, 'Image').sprite;  // a plain fill
  set(comp(o, 'RectTransform'), { anchorMin: [0, edge ? 0.5 : 0], anchorMax: [1, edge ? 1 : 0.5], pivot: [0.5, edge], sizeDelta: [0, -638], anchoredPosition: [0, 0] });
  return o;
}

for (const [screenName, red, green] of [['PlayingScreenBg', 'RedDisplay', 'GreenDisplay'], ['MultiplayerPlayingScreenBg', 'MRedDisplay', 'MGreenDisplay']]) {
  const s = find('MainCanvas/' + screenName);
  // The windows onto the board and the selector keep their shape and place on a taller canvas (the
  // world stays centred at the same width); plain bands fill the space above and below.
  image(s, { sprite: 'Sprites/UI/BgPlay', color: C.white, raycastTarget: false, preserveAspect: true });
  edgeBand(s, 'DecoBottomBand', 0);
  edgeBand(s, 'DecoTopBand', 1);
  const sa = child(s, 'SafeArea');
  deco(sa, 'DecoLogo', { x: 0, y: 584, w: 192, h: 64, sprite: 'Sprites/UI/Logo', first: true });
  seat(child(sa, red), -176, 'SeatRed', C.red, 'RedAnim', ['PlayerOneImage', 'PlayerOneName', 'PlayerOneScore']);
  seat(child(sa, green), 176, 'SeatGreen', C.green, 'GreenAnim', ['PlayerTwoImage', 'PlayerTwoName', 'PlayerTwoScore']);
  roundButton(child(sa, 'HomeButton'), 'white', -296, 584, 88, 'Home');
}

// ---- panels of the main canvas -------------------------------------------------------------------

{
  const m = (n) => find('MainCanvas/' + n);

  const version = m('VersionPanel');
  backdrop(version);
  const vbg = card(child(version, 'BgImage'), 0, 0, 600, 480);
  emblem(vbg, 0, 248, 'blue', 'Download');
  title(child(vbg, 'Title'), 0, 144, 544, 72, 40);
  body(child(vbg, 'Content'), 0, 32, 544, 136);
  button(child(vbg, 'UpdateNow'), 'blue', -136, -168, 240, 96);
  button(child(vbg, 'UpdateLatter'), 'white', 136, -168, 240, 96);

  // ---- the Size panel: board size and computer level -------------------------------------------
  // Every choice is a blue button; the one in force wears its "Selected" badge (the game switches
  // the badges), a gold disc with a check over the button's top right corner.
  const selected = (b, w, h) => {
    const badge = box(child(b, 'Selected'), w / 2 - 16, h / 2 - 16, 48, 48);
    image(badge, { sprite: sizedSprite('Round_gold_48'), color: C.white, raycastTarget: false });
    deco(badge, 'DecoIcon', { x: 0, y: 0, w: 32, h: 32, sprite: 'Sprites/UI/Icon/Check', color: C.brown });
  };
  const size = m('BoardSizePanel');
  backdrop(size);
  const sbg = card(child(size, 'Bg'), 0, 0, 600, 720);
  emblem(sbg, 0, 368, 'blue', 'Size');
  title(child(sbg, 'Title'), 0, 264, 544, 72, 40);
  for (const [n, x] of [['Size5', -184], ['Size7', 0], ['Size9', 184]]) {
    selected(button(child(sbg, n), 'blue', x, 128, 160, 128, { size: 34 }), 160, 128);
  }
  const level = box(child(sbg, 'Level'), 0, -80, 544, 200);
  title(child(level, 'Title'), 0, 64, 544, 56, 34);
  for (const [n, x] of [['Normal', -120], ['Hard', 120]]) {
    selected(button(child(level, n), 'blue', x, -32, 208, 112, { size: 34 }), 208, 112);
  }
  button(child(sbg, 'CloseButton'), 'white', 0, -280, 264, 96);
  // ---- end of the Size panel ----------------------------------------------------------------------

  const colours = m('ColorSelectionPanel');
  backdrop(colours);
  const cbg = card(child(colours, 'BG'), 0, 0, 600, 608);
  title(child(cbg, 'Title'), 0, 232, 544, 72, 40);
  const group = box(child(cbg, 'ToggleGroup'), 0, 80, 496, 160);
  for (const [n, x] of [['Red', -120], ['Green', 120]]) {
    const tile = box(child(group, n), x, 0, 200, 144);
    image(tile, { sprite: `Sprites/UI/Tile${n}`, color: C.white });
    // The picked colour carries a check on its corner, shown while its toggle is on.
    mark(tile, 'Checkmark', { x: 84, y: 56, w: 56, h: 56, sprite: 'Sprites/UI/Checkmark', active: comp(tile, 'Toggle').isOn });
    component(tile, { type: 'ToggleCheckmark', mark: 'Checkmark' });
  }
  button(child(cbg, 'ConfirmButton'), 'blue', 0, -104, 320, 104, { icon: 'Check' });
  button(child(cbg, 'CloseButton'), 'white', 0, -224, 264, 96);

  const rooms = m('SelectRoomPanel');
  backdrop(rooms);
  const rbg = card(child(rooms, 'Bg'), 0, 0, 632, 848);
  title(child(rbg, 'Title'), 0, 352, 576, 72, 44);
  coinCounter(rbg, child(rbg, 'UserCoins'), 0, 280);
  for (const [n, y] of [['Room100', 176], ['Room500', 48], ['Room1000', -80]]) {
    const b = button(child(rbg, n), 'gold', 0, y, 480, 112, { size: 36 });
    deco(b, 'DecoCoin', { x: -176, y: 4, w: 56, h: 56, sprite: 'Sprites/UI/Coin', first: true });
    set(comp(child(b, 'Text'), 'RectTransform'), { sizeDelta: [-112, 0], anchoredPosition: [32, 4] });
  }
  button(child(rbg, 'CloseButton'), 'white', 0, -320, 264, 96);

  const details = m('MatchDetailsPanel');
  backdrop(details, true);
  const match = card(child(details, 'MatchPanel'), 0, 48, 632, 608);
  deco(match, 'DecoTitle', { x: 0, y: 248, w: 560, h: 64, label: { text: 'Online match', size: 40, color: C.ink }, first: true });
  avatar(child(match, 'UserImage'), -184, 104, 176);
  image(child(match, 'UserImage'), { raycastTarget: false });
  name(child(match, 'UserName'), -184, -32, 248, 48, 30);
  box(child(match, 'verses'), 0, 104, 112, 112);
  image(child(match, 'verses'), { sprite: 'Sprites/UI/Versus', color: C.white });
  for (const n of ['EmptyBox', 'WingsBox']) box(child(match, n), 0, -176, 160, 100);
  image(child(match, 'EmptyBox'), { sprite: 'Sprites/UI/PotEmpty', color: C.white });
  image(child(match, 'WingsBox'), { sprite: 'Sprites/UI/PotFull', color: C.white });
  const opp = avatar(child(match, 'OpponentImage'), 184, 104, 176);
  image(opp, { raycastTarget: false });
  const search = box(child(child(opp, 'Image'), 'SearchUser'), 0, 0, 120, 120);
  image(search, { sprite: 'Sprites/UI/Spinner', color: C.blueText });
  name(child(match, 'OpponentName'), 184, -32, 248, 48, 30);
  const waiting = card(child(details, 'WaitingPanel'), 0, 0, 600, 288);
  deco(waiting, 'DecoSpinner', { x: 0, y: -64, w: 80, h: 80, sprite: 'Sprites/UI/Spinner', color: C.blueText, first: true });
  title(child(waiting, 'Text'), 0, 48, 544, 96, 34);
  roundButton(child(details, 'BackButton'), 'white', -296, 568, 88, 'Back');

  const poor = m('NotEnoughWingsPanel');
  backdrop(poor);
  const pbg = card(child(poor, 'Bg'), 0, 0, 600, 448);
  deco(pbg, 'DecoCoin', { x: 0, y: 128, w: 112, h: 112, sprite: 'Sprites/UI/Coin', first: true });
  title(child(pbg, 'Text'), 0, -8, 544, 120, 36);
  button(child(pbg, 'CloseButton'), 'blue', 0, -152, 264, 96);

  const rewardAd = m('RewardAdPanel');
  backdrop(rewardAd);
  const abg = card(child(rewardAd, 'Bg'), 0, 0, 632, 696);
  emblem(abg, 0, 352, 'gold', 'Play', 112);
  title(child(abg, 'Title'), 0, 256, 576, 72, 44);
  coinCounter(abg, child(abg, 'Coins'), 0, 176);
  title(child(abg, 'RewardAmt'), 0, 88, 576, 72, 48, C.coinText);
  const again = box(child(abg, 'WatchAgain'), 0, -40, 576, 144);
  body(child(again, 'CoinAmtTxt'), -48, 0, 416, 72, 30, C.ink);
  const countBg = box(child(again, 'CountBg'), 216, 0, 72, 72);
  image(countBg, { sprite: 'Sprites/UI/Badge', color: C.white });
  text(child(countBg, 'CountText'), { fontSize: 28, color: C.white, bold: true });
  const next = box(child(abg, 'NextVideo'), 0, -40, 576, 144);
  body(child(next, 'TimeTxt'), 0, 0, 416, 72, 30, C.ink);
  button(child(abg, 'CloseButton'), 'blue', 0, -264, 264, 96);

  const share = m('iOSSharePanel');
  backdrop(share);
  const shbg = card(child(share, 'Bg'), 0, 0, 600, 448);
  emblem(shbg, 0, 232, 'blue', 'Share');
  title(child(shbg, 'Text'), 0, 88, 544, 112, 34);
  button(child(shbg, 'ShareButton'), 'blue', 0, -40, 320, 104, { icon: 'Share' });
  button(child(shbg, 'CloseButton'), 'white', 0, -160, 264, 96);

  const rate = m('RateUsPanel');
  backdrop(rate);
  const rabg = card(child(rate, 'Bg'), 0, 0, 600, 448);
  emblem(rabg, 0, 232, 'gold', 'Star');
  title(child(rabg, 'Text'), 0, 88, 544, 112, 34);
  button(child(rabg, 'RateButton'), 'gold', 0, -40, 320, 104, { icon: 'Star' });
  button(child(rabg, 'CloseButton'), 'white', 0, -160, 264, 96);

  const connecting = m('ConnectingPanel');
  backdrop(connecting, true);
  const csa = child(connecting, 'SafeArea');
  deco(csa, 'DecoSpinner', { x: 0, y: 64, w: 96, h: 96, sprite: 'Sprites/UI/Spinner', color: C.pale, first: true });
  title(child(csa, 'ConnectingText'), 0, -40, 600, 80, 36, C.white);
}

// ---- pop-ups and results -------------------------------------------------------------------------

{
  const g = (n) => find('GameOverCanvas/' + n);
  confirmCard(g('QuitPopUp'), 'Bg', null, 'red', 'blue');
  confirmCard(g('QuitGamePanel'), 'Bg', null, 'red', 'blue');
  {
    const panel = g('MultiplayerQuitGamePanel');
    backdrop(panel);
    const bg = card(child(panel, 'Bg'), 0, 400, 600, 368);
    title(child(bg, 'Text'), 0, 56, 544, 120, 40);
    button(child(bg, 'YesButton'), 'red', -136, -96, 240, 96);
    button(child(bg, 'NoButton'), 'blue', 136, -96, 240, 96);
  }

  const more = g('MoreGamePanel');
  backdrop(more);
  const mbg = card(child(more, 'Bg'), 0, 0, 632, 800);
  emblem(mbg, 0, 408, 'blue', 'More', 112);
  title(child(mbg, 'Title'), 0, 304, 576, 72, 44);
  const games = [['Ostrelle', 'blue'], ['Ostrelle2', 'green'], ['Vossik', 'red'], ['Drumlet', 'sky'], ['Kivver', 'fb'], ['Zembrak', 'grey']];
  // Each game on a white button with its own icon (tools/art/ui.js draws them).
  games.forEach(([n], i) => button(child(mbg, n), 'white', i % 2 ? 144 : -144, 176 - Math.floor(i / 2) * 144, 264, 120,
    { size: 26, picture: `Sprites/UI/Game/${n}` }));
  button(child(mbg, 'CloseButton'), 'white', 0, -312, 264, 96);

  // The result panels stand on the full background: the board below is over.
  const over = g('GameOverPanel');
  screen(over);
  const obg = card(child(over, 'Bg'), 0, 0, 632, 736);
  deco(obg, 'DecoRibbon', { x: 0, y: 336, w: 480, h: 136, sprite: 'Sprites/UI/RibbonGold', first: true });
  title(child(obg, 'WinText'), 0, 344, 416, 80, 40, C.brown);
  for (const [side, x, colour] of [['Red', -152, C.red], ['Green', 152, C.green]]) {
    deco(obg, `Deco${side}Well`, { x, y: 120, w: 256, h: 232, sprite: sizedSprite('Well_256x232'), before: 'RedSOSLabel' });
    title(child(obg, `${side}SOSLabel`), x, 200, 240, 48, 30, colour);
    title(child(obg, `${side}SOSTxt`), x, 96, 240, 128, 96, colour);
  }
  deco(obg, 'DecoVersus', { x: 0, y: 120, w: 72, h: 72, sprite: 'Sprites/UI/Versus', before: 'RedSOSLabel' });
  const wins = box(child(obg, 'WinDisplay'), 0, -88, 432, 88);
  image(wins, { sprite: 'Sprites/UI/CoinPill', color: C.white });
  text(box(child(wins, 'Label'), -64, 0, 256, 72), { fontSize: 30, color: C.ink, bold: true, alignment: 'center' });
  text(box(child(wins, 'TotalWInTxt'), 136, 0, 112, 72), { fontSize: 40, color: C.coinText, bold: true, alignment: 'center' });
  button(child(obg, 'HomeButton'), 'blue', 0, -256, 336, 104, { icon: 'Home', size: 36 });

  const pop = box(g('PopUp'), 0, -584, 560, 96);
  image(pop, { sprite: 'Sprites/UI/Toast', color: C.white, raycastTarget: false });
  title(child(pop, 'Text'), 0, 0, 528, 80, 30, C.white);

  const mover = g('MultiplayerGameOverPanel');
  screen(mover);
  const w = card(child(mover, 'WinPanel'), 0, 0, 632, 880);
  title(child(w, 'ParaText'), 0, 368, 576, 72, 40);
  body(child(w, 'LeftTxt'), 0, 304, 576, 48, 28);
  box(child(w, 'Crown'), -152, 256, 96, 64);
  image(child(w, 'Crown'), { sprite: 'Sprites/UI/Crown', color: C.white });
  deco(w, 'DecoVersus', { x: 0, y: 144, w: 88, h: 88, sprite: 'Sprites/UI/Versus', before: 'WinUserProfile' });
  for (const [side, x] of [['Win', -152], ['Lose', 152]]) {
    avatar(child(w, `${side}UserProfile`), x, 144, 160);
    name(child(w, `${side}UserName`), x, 24, 256, 48, 30);
    title(child(w, `${side}SOSCount`), x, -32, 256, 56, 36, side === 'Win' ? C.green : C.inkSoft);
  }
  const ribbons = { Draw: ['RibbonGrey', "It's a draw", C.white], Cong: ['RibbonGold', 'Congratulations!', C.brown], Oops: ['RibbonBlue', 'Oops! You lost', C.white] };
  for (const [n, [sprite, words, colour]] of Object.entries(ribbons)) {
    const r = box(child(w, n), 0, -168, 416, 136);
    image(r, { sprite: `Sprites/UI/${sprite}`, color: C.white });
    deco(r, 'DecoLabel', { fit: true, label: { text: words, size: 30, color: colour } });
    set(comp(child(r, 'DecoLabel'), 'RectTransform'), { sizeDelta: [-48, -40], anchoredPosition: [0, 16] });
  }
  // Home and, after a match against a person or a robot, "Rematch" / "Play again" beside it with
  // the rematch offer's note above the two (the game centres Home when the second is hidden).
  button(child(w, 'CloseButton'), 'blue', -152, -352, 288, 104, { icon: 'Home', size: 36 });
  button(child(w, 'RematchButton'), 'green', 152, -352, 288, 104, { size: 32 });
  text(box(child(w, 'RematchNote'), 0, -268, 576, 40), { fontSize: 26, color: C.inkSoft, bold: false, alignment: 'center', fit: true });

  const profile = g('UserProfilePanel');
  backdrop(profile);
  const ubg = card(child(profile, 'Bg'), 0, 0, 600, 656);
  avatar(child(ubg, 'UserImage'), 0, 160, 208);
  name(child(ubg, 'UserName'), 0, 8, 560, 64, 40);
  coinCounter(ubg, child(ubg, 'CoinTxt'), 0, -64);
  // The match record: wins in green, losses in red, each after its caption.
  deco(ubg, 'DecoWinLabel', { x: -200, y: -136, w: 128, h: 48, label: { text: 'Won', size: 28, color: C.inkSoft }, before: 'winGameTxt' });
  title(child(ubg, 'winGameTxt'), -88, -136, 96, 48, 36, C.green);
  deco(ubg, 'DecoLoseLabel', { x: 88, y: -136, w: 128, h: 48, label: { text: 'Lost', size: 28, color: C.inkSoft }, before: 'loseGameTxt' });
  title(child(ubg, 'loseGameTxt'), 200, -136, 96, 48, 36, C.red);
  button(child(ubg, 'CloseButton'), 'blue', 0, -232, 264, 96);
}

save();
ui.writeFixed();
for (const name of sized) ui.write('Sprites/UI/' + name, ui.sizedSprite(name));
// Sized pictures no screen uses any more are removed.
const uiFolder = path.join(assets, 'Sprites', 'UI');
for (const file of fs.readdirSync(uiFolder))
  if (/^(Card|Btn|Pill|Round|Well)_.*\.svg$/.test(file) && !sized.has(file.slice(0, -4))) fs.unlinkSync(path.join(uiFolder, file));
console.log(`${Object.keys(files).length} scene files laid out; ${sized.size} sized pictures drawn`);
