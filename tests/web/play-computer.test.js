// A guest on a phone-sized page plays the computer to the result panel: every step a real touch on
// the canvas at the object's place (the size panel, the mode button, the letter, the cell), game
// time stepped by the driver while the computer thinks.
'use strict';

const assert = require('node:assert/strict');
const h = require('./browser-harness');

async function State(page) {
  return (await h.DriveOk(page, 'get GameController')).components.PlayingController;
}

h.RunCases([
  ['a guest plays a 5 x 5 match against the hard computer to the result with real touches', () =>
    h.WithServerAndBrowser(async (server, browser) => {
      const page = await h.OpenGame(browser, server, h.kPhone);
      await h.SignInAsGuest(page);
      await h.PickLevelAndSize(page, 'Hard', 5);
      await h.Settle(page);
      await h.Tap(page, 'MainCanvas/HomePanel/SafeArea/CompButton');
      await h.WaitActive(page, 'Cell[4,4]');
      await h.DriveOk(page, 'advance 1');  // the board comes in before play opens
      assert.equal((await h.Drive(page, 'get Cell[5,0]')).ok, false, 'the board is 5 x 5');
      assert.equal((await State(page)).computerLevel, 'Hard');

      let moves = 0;
      for (let steps = 0; steps < 400; steps++) {
        if ((await h.Drive(page, 'get GameOverCanvas/GameOverPanel')).activeInHierarchy) break;
        const state = await State(page);
        if (state.isMyTurn && state.currentPlayer === 'PlayerOne' && state.emptyCells > 0) {
          const cell = (await h.DriveOk(page, 'get #EmptyCell')).name;
          await h.Tap(page, '#S_Selector');
          await h.Tap(page, cell);
          // The touch is taken in the page's next frame.
          await page.waitForFunction((c) => JSON.parse(window.sosDrive('get ' + c)).tag !== 'EmptyCell',
            {timeout: 5000, polling: 50}, cell).catch(() => {});
          const placed = await h.DriveOk(page, 'get ' + cell);
          assert.equal(placed.tag, 'PlayerOne', 'move ' + (moves + 1) + ': the touched cell holds our letter: ' + JSON.stringify(placed) + ' ' + JSON.stringify(state));
          moves++;
        } else {
          await h.DriveOk(page, 'advance 0.25');
        }
      }
      assert.ok((await h.Drive(page, 'get GameOverCanvas/GameOverPanel')).activeInHierarchy, 'the result panel shows');
      assert.equal((await h.Drive(page, 'get #EmptyCell')).ok, false, 'the board is full');
      assert.ok(moves >= 1 && moves <= 25, 'moves: ' + moves);
      const red = Number((await h.DriveOk(page, 'get GameOverCanvas/GameOverPanel/Bg/RedSOSTxt')).text);
      const green = Number((await h.DriveOk(page, 'get GameOverCanvas/GameOverPanel/Bg/GreenSOSTxt')).text);
      const result = (await h.DriveOk(page, 'get GameOverCanvas/GameOverPanel/Bg/WinText')).text;
      assert.equal(result, red > green ? 'You Win!!!' : green > red ? 'Computer Win!!!' : 'Match Draw...');
      await h.DriveOk(page, 'advance 1');  // the panel's entrance
      await h.Tap(page, 'GameOverCanvas/GameOverPanel/Bg/HomeButton');
      await h.WaitInactive(page, 'GameOverCanvas/GameOverPanel');
      assert.deepEqual(page.problems, []);
    })],
]);
