// Online from the browser: a guest on a phone page enters a room over the page's WebSocket, is
// paired with the server's robot, plays the whole match with real touches (each letter lands with
// the server's answer) to the result panel, and the server's ledger audits clean.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./browser-harness');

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

h.RunCases([
  ['a browser player plays a whole online match against the robot to the result; the ledger audits clean', async () => {
    const config = path.join(h.TempFolder('sos-web-online-'), 'server.json');
    fs.writeFileSync(config, JSON.stringify({robotWaitSeconds: 1, robotPauseSeconds: [0.1, 0.2], turnSeconds: 10}));
    await h.WithServerAndBrowser(async (server, browser) => {
      const page = await h.OpenGame(browser, server, h.kPhone);
      await h.SignInAsGuest(page);
      await h.Tap(page, kHome + 'OnlineButton');
      await h.WaitActive(page, 'MainCanvas/ColorSelectionPanel');
      await h.DriveOk(page, 'advance 1');
      await h.Tap(page, kColours + 'ToggleGroup/Green');
      await h.Tap(page, kColours + 'ConfirmButton');
      await h.WaitActive(page, kRooms + 'Room100');
      await h.Tap(page, kRooms + 'Room100');
      await h.WaitActive(page, 'MainCanvas/MatchDetailsPanel');
      // Paired (the robot takes the seat); the lead-in runs on the game's clock.
      await h.WaitActive(page, kMatch + 'EmptyBox', 30000);
      await h.DriveOk(page, 'advance 6');
      await h.WaitActive(page, CellPath(0, 0));

      let moves = 0;
      const deadline = Date.now() + 120000;
      while (!(await h.Shown(page, kResult))) {
        assert.ok(Date.now() < deadline, 'the match ends in time; moves so far: ' + moves);
        if (await MyTurn(page)) {
          const board = await Board(page);
          const free = board.indexOf('EmptyCell');
          const cell = CellPath(free % kSide, Math.floor(free / kSide));
          await h.Tap(page, free % 3 === 1 ? '#O_Selector' : '#S_Selector');
          await h.Tap(page, cell);
          // The letter lands with the server's answer.
          await page.waitForFunction((p) => JSON.parse(window.sosDrive('get ' + p)).tag !== 'EmptyCell',
                                     {timeout: 10000, polling: 30}, cell);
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
]);
