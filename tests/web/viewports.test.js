// The game on a phone-sized page (390 x 844, touch) and on a landscape desktop page (1280 x 720,
// mouse): the board and the letter picker lie inside the game's view, and a screenshot shows the
// cells' own colour at the cells and the red of our S where we wrote it.
'use strict';

const assert = require('node:assert/strict');
const {DecodePng} = require('./png-pixels');
const h = require('./browser-harness');

const kSide = 7;
const kCorners = [[0, 0], [kSide - 1, 0], [0, kSide - 1], [kSide - 1, kSide - 1], [3, 3]];

// The 9:16 view the game draws in, in CSS pixels: the whole page when it is taller than 9:16,
// else a centred column.
function GameView(viewport) {
  const width = Math.min(viewport.width, viewport.height * 9 / 16);
  return {left: (viewport.width - width) / 2, right: (viewport.width + width) / 2, top: 0, bottom: viewport.height};
}

function Inside(view, point, what) {
  assert.ok(point.x > view.left && point.x < view.right && point.y > view.top && point.y < view.bottom,
    what + ' at ' + JSON.stringify(point) + ' lies inside the view ' + JSON.stringify(view));
}

// A cell drawn empty: the light face of Sprites/Cell (white to a pale blue).
function IsCellFace({r, g, b}) {
  return r > 200 && g > 200 && b > 215 && b >= r;
}

function IsRed({r, g, b}) {
  return r > 140 && g < 110 && b < 110;
}

async function MyTurn(page) {
  const state = (await h.DriveOk(page, 'get GameController')).components.PlayingController;
  return state.isMyTurn && state.currentPlayer === 'PlayerOne';
}

async function Screenshot(page) {
  return DecodePng(Buffer.from(await page.screenshot({type: 'png'})));
}

function Check(viewport) {
  return () => h.WithServerAndBrowser(async (server, browser) => {
    const page = await h.OpenGame(browser, server, viewport);
    await h.SignInAsGuest(page);
    await h.Tap(page, 'MainCanvas/HomePanel/SafeArea/CompButton');
    await h.WaitActive(page, 'Cell[6,6]');
    await h.DriveOk(page, 'advance 1');
    // The first mover is drawn: when it is the computer, its letter comes first.
    for (let i = 0; i < 40 && !(await MyTurn(page)); i++) await h.DriveOk(page, 'advance 0.25');
    assert.ok(await MyTurn(page), 'our turn comes');
    const view = GameView(viewport);
    const ratio = viewport.deviceScaleFactor;
    for (const name of ['#S_Selector', '#O_Selector']) Inside(view, await h.PagePoint(page, name), name);
    const points = {};
    const empty = [];
    for (const [x, y] of kCorners) {
      const cell = 'Cell[' + x + ',' + y + ']';
      points[cell] = await h.PagePoint(page, cell);
      Inside(view, points[cell], cell);
      if ((await h.DriveOk(page, 'get ' + cell)).tag === 'EmptyCell') empty.push(cell);
    }
    assert.ok(empty.length >= 4, 'at most one of the cells looked at holds the computer\'s letter');
    const before = await Screenshot(page);
    assert.equal(before.width, Math.round(viewport.width * ratio), 'the screenshot is at the device pixel ratio');
    for (const cell of empty) {
      const colour = before.At(points[cell].x * ratio, points[cell].y * ratio);
      assert.ok(IsCellFace(colour), cell + ' shows the cell colour, not ' + JSON.stringify(colour));
    }

    const target = empty.includes('Cell[3,3]') ? 'Cell[3,3]' : empty[0];
    const untouched = empty.find((cell) => cell !== target);
    await h.Tap(page, '#S_Selector');
    await h.Tap(page, target);
    await page.waitForFunction((cell) => JSON.parse(window.sosDrive('get ' + cell)).tag === 'PlayerOne',
      {timeout: 5000, polling: 50}, target);
    await page.waitForFunction((frames) => window.sosFrames > frames, {timeout: 5000}, await page.evaluate(() => window.sosFrames));
    const after = await Screenshot(page);
    // The cell's pitch is the distance between two neighbours; look within half of it.
    const pitch = Math.abs(points['Cell[6,0]'].x - points['Cell[0,0]'].x) / (kSide - 1);
    const centre = points[target];
    let red = 0;
    for (let dx = -pitch / 2; dx < pitch / 2; dx += 1 / ratio)
      for (let dy = -pitch / 2; dy < pitch / 2; dy += 1 / ratio)
        if (IsRed(after.At((centre.x + dx) * ratio, (centre.y + dy) * ratio))) red++;
    const area = Math.pow(pitch * ratio, 2);
    assert.ok(red > area * 0.05, 'the S shows red in its cell: ' + red + ' of ' + Math.round(area) + ' pixels');
    assert.ok(IsCellFace(after.At(points[untouched].x * ratio, points[untouched].y * ratio)), 'an empty cell stays empty');
    assert.deepEqual(page.problems, []);
  });
}

h.RunCases([
  ['a phone page (390 x 844, touch): the board inside the view, its colours in a screenshot', Check(h.kPhone)],
  ['a landscape desktop page (1280 x 720, mouse): the board inside the view, its colours in a screenshot', Check(h.kDesktop)],
]);
