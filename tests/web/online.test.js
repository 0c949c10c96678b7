// Online from the browser: a guest on a phone page enters a room over the page's WebSocket and
// plays a whole match with real touches (each letter lands with the server's answer) to the result
// panel, against the server's robot and against a headless `sos` player; the server's ledger
// audits clean.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./browser-harness');
const {HeadlessPlayer} = require('./headless-player');

const kHome = 'MainCanvas/HomePanel/SafeArea/';
const kColours = 'MainCanvas/ColorSelectionPanel/BG/';
const kRooms = 'MainCanvas/SelectRoomPanel/Bg/';
const kMatch = 'MainCanvas/MatchDetailsPanel/MatchPanel/';
const kOnline = 'MainCanvas/MultiplayerPlayingScreenBg/SafeArea/';
const kResult = 'GameOverCanvas/MultiplayerGameOverPanel';
const kSide = 7;

function CellPath(x, y) {
  return 'Board/Cell[' + x + ',' + y + ']';
}

// Our turn: the server started it ("TST") and our ring (always the green side) runs.
async function MyTurn(page) {
  const state = (await h.DriveOk(page, 'get GameController')).components.PlayingController;
  if (!state.isMyTurn || state.isGameOver) return false;
  const ring = await h.Drive(page, 'get ' + kOnline + 'MGreenDisplay/GreenAnim');
  return ring.ok && ring.components.Timer && ring.components.Timer.timeLeft > 0;
}

async function Board(page) {
  return page.evaluate((side) => {
    const cells = [];
    for (let y = 0; y < side; y++)
      for (let x = 0; x < side; x++)
        cells.push(JSON.parse(window.sosDrive('get Board/Cell[' + x + ',' + y + ']')).tag);
    return cells;
  }, kSide);
}

// Home to a room's match screen with real taps: online, the green colour, the 100 room; paired, the
// lead-in stepped through on the game's clock.
async function EnterRoom(page) {
  await h.Tap(page, kHome + 'OnlineButton');
  await h.WaitActive(page, 'MainCanvas/ColorSelectionPanel');
  await h.DriveOk(page, 'advance 1');
  await h.Tap(page, kColours + 'ToggleGroup/Green');
  await h.Tap(page, kColours + 'ConfirmButton');
  await h.WaitActive(page, kRooms + 'Room100');
  await h.Tap(page, kRooms + 'Room100');
  await h.WaitActive(page, 'MainCanvas/MatchDetailsPanel');
}

async function WaitForBoard(page) {
  await h.WaitActive(page, kMatch + 'EmptyBox', 30000);
  await h.DriveOk(page, 'advance 6');
  await h.WaitActive(page, CellPath(0, 0));
}

// One move of ours on the first empty cell (S O S along the rows), when it is our turn; true then.
async function BrowserMove(page) {
  if (!(await MyTurn(page))) return false;
  const free = (await Board(page)).indexOf('EmptyCell');
  if (free < 0) return false;
  const cell = CellPath(free % kSide, Math.floor(free / kSide));
  await h.Tap(page, free % 3 === 1 ? '#O_Selector' : '#S_Selector');
  await h.Tap(page, cell);
  // The letter lands with the server's answer.
  await page.waitForFunction((p) => JSON.parse(window.sosDrive('get ' + p)).tag !== 'EmptyCell',
                             {timeout: 10000, polling: 30}, cell);
  return true;
}

function WriteConfig(settings) {
  const config = path.join(h.TempFolder('sos-web-online-'), 'server.json');
  fs.writeFileSync(config, JSON.stringify(settings));
  return config;
}

h.RunCases([
  ['a browser player plays a whole online match against the robot to the result; the ledger audits clean', async () => {
    const config = WriteConfig({robotWaitSeconds: 1, robotPauseSeconds: [0.1, 0.2], turnSeconds: 10});
    await h.WithServerAndBrowser(async (server, browser) => {
      const page = await h.OpenGame(browser, server, h.kPhone);
      await h.SignInAsGuest(page);
      await EnterRoom(page);
      // Paired (the robot takes the seat).
      await WaitForBoard(page);

      let moves = 0;
      const deadline = Date.now() + 120000;
      while (!(await h.Shown(page, kResult))) {
        assert.ok(Date.now() < deadline, 'the match ends in time; moves so far: ' + moves);
        if (await BrowserMove(page)) {
          moves++;
        } else {
          // The server's messages arrive between the page's frames: the next one.
          await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
        }
      }
      const board = await Board(page);
      // The robot moves again after each of its lines, so our share of the board varies; what
      // matters is that our letters went in and nobody ran out of time.
      assert.ok(moves >= 3, 'a match played with our letters: ' + moves + ' moves');
      const left = (await h.DriveOk(page, 'get ' + kResult + '/WinPanel/LeftTxt')).text || '';
      assert.doesNotMatch(left, /Time-Out/, 'not lost on time');
      assert.equal(board.filter((tag) => tag === 'EmptyCell').length, 0, 'the board is full: ' + board.join(' '));
      const head = (await h.DriveOk(page, 'get ' + kResult + '/WinPanel/ParaText')).text;
      assert.match(head, /^(You win \d+ wings|You Lost!|Match Draw)$/);
      const check = server.admin('check');
      assert.equal(check.code, 0, check.out);
      assert.deepEqual(page.problems, []);
    }, {extraArgs: ['--config', config]});
  }],

  ['a browser player and a headless sos player play each other to one board and one result', async () => {
    // No robot: the two must find each other.
    const config = WriteConfig({robotWaitSeconds: 60, turnSeconds: 10});
    await h.WithServerAndBrowser(async (server, browser) => {
      const other = new HeadlessPlayer(server.url, 5);
      try {
        const page = await h.OpenGame(browser, server, h.kPhone);
        await Promise.all([h.SignInAsGuest(page), other.SignInAsGuest()]);
        await EnterRoom(page);
        await other.TapWhenShown(kHome + 'OnlineButton');
        await other.Ok('wait MainCanvas/ColorSelectionPanel 15');
        await other.Send('advance 1');
        await other.Ok('tap ' + kColours + 'ToggleGroup/Green');
        await other.Ok('tap ' + kColours + 'ConfirmButton');
        await other.TapWhenShown(kRooms + 'Room100');
        await other.Ok('wait MainCanvas/MatchDetailsPanel 10');
        await other.Ok('wait ' + kMatch + 'EmptyBox 30');
        await Promise.all([WaitForBoard(page), (async () => {
          await other.Send('advance 6');
          await other.Ok('wait ' + CellPath(0, 0) + ' 5');
        })()]);
        assert.equal((await h.DriveOk(page, 'get ' + kOnline + 'MRedDisplay/PlayerOneName')).text,
                     (await other.Ok('get ' + kHome + 'UseName')).text, 'the browser sees the other player');

        const deadline = Date.now() + 150000;
        let browserMoves = 0, otherMoves = 0;
        while (!(await h.Shown(page, kResult)) || !(await other.Shown(kResult))) {
          assert.ok(Date.now() < deadline, 'the match ends in time: ' + browserMoves + ' / ' + otherMoves + ' moves');
          if (await BrowserMove(page)) browserMoves++;
          const state = (await other.Send('get GameController')).components;
          const ring = await other.Send('get ' + kOnline + 'MGreenDisplay/GreenAnim');
          const running = ring.ok && ring.components.Timer && ring.components.Timer.timeLeft > 0;
          if (state && state.PlayingController.isMyTurn && !state.PlayingController.isGameOver && running) {
            const free = (await Board(page)).indexOf('EmptyCell');
            if (free >= 0) {
              const cell = CellPath(free % kSide, Math.floor(free / kSide));
              await other.Send(free % 3 === 1 ? 'tap #O_Selector' : 'tap #S_Selector');
              await other.Send('tap ' + cell);
              for (let step = 0; step < 100 && (await other.Send('get ' + cell)).tag === 'EmptyCell'; step++)
                await other.Send('wait #no-such-tag-anywhere 0.03');
              otherMoves++;
            }
          }
          // The headless game's frames, and so its network, run only within its commands.
          await other.Send('wait #no-such-tag-anywhere 0.03');
        }
        const board = await Board(page);
        const letters = await page.evaluate((side) => {
          const cells = [];
          for (let y = 0; y < side; y++)
            for (let x = 0; x < side; x++)
              cells.push(JSON.parse(window.sosDrive('get Board/Cell[' + x + ',' + y + ']')).components.Cell.celltype);
          return cells;
        }, kSide);
        const theirs = [];
        for (let y = 0; y < kSide; y++)
          for (let x = 0; x < kSide; x++) theirs.push((await other.Ok('get ' + CellPath(x, y))).components.Cell.celltype);
        assert.equal(board.filter((tag) => tag === 'EmptyCell').length, 0, 'the board is full');
        assert.ok(browserMoves >= 3 && otherMoves >= 3, 'both played: ' + browserMoves + ' / ' + otherMoves);
        const mine = (await h.DriveOk(page, 'get ' + kResult + '/WinPanel/ParaText')).text;
        const its = (await other.Ok('get ' + kResult + '/WinPanel/ParaText')).text;
        assert.ok((mine === 'Match Draw' && its === 'Match Draw') || (/^You win/.test(mine) && its === 'You Lost!') ||
                  (mine === 'You Lost!' && /^You win/.test(its)), mine + ' / ' + its);
        for (const field of ['WinUserName', 'WinSOSCount', 'LoseUserName', 'LoseSOSCount'])
          assert.equal((await h.DriveOk(page, 'get ' + kResult + '/WinPanel/' + field)).text,
                       (await other.Ok('get ' + kResult + '/WinPanel/' + field)).text, field);
        const check = server.admin('check');
        assert.equal(check.code, 0, check.out);
        assert.deepEqual(page.problems, []);
        assert.deepEqual(letters, theirs, 'both show the same letters in the same cells');
        assert.ok(letters.every((letter) => letter === 'S_Selector' || letter === 'O_Selector'), letters.join(' '));
      } finally {
        await other.Stop();
      }
    }, {extraArgs: ['--config', config]});
  }],
]);
