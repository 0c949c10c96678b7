// What a player set up survives a reload of the page: the profile (the same guest, signed in
// again without the login screen), the board size and the computer's level picked on the Size
// panel, all kept in the browser's storage.
'use strict';

const assert = require('node:assert/strict');
const h = require('./browser-harness');

const kSizePanel = h.kSizePanel;

h.RunCases([
  ['a reload keeps the profile, the board size and the level', () =>
    h.WithServerAndBrowser(async (server, browser) => {
      const page = await h.OpenGame(browser, server, h.kDesktop);
      await h.SignInAsGuest(page);
      await h.PickLevelAndSize(page, 'Hard', 9);
      const before = (await h.DriveOk(page, 'prefs')).prefs;
      assert.equal(before.BoardSize, 9);
      assert.equal(before.ComputerLevel, 'Hard');
      await page.evaluate(() => window.sosSync());

      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => window.sosFrames > 0, {timeout: 30000});
      const after = (await h.DriveOk(page, 'prefs')).prefs;
      assert.equal(after.BoardSize, 9);
      assert.equal(after.ComputerLevel, 'Hard');
      for (const [key, value] of Object.entries(before)) assert.deepEqual(after[key], value, key);
      // The stored profile goes straight home and signs in again: no login screen this time.
      await h.DriveOk(page, 'advance 3.2');
      await h.WaitActive(page, 'MainCanvas/HomePanel');
      assert.equal(await h.Shown(page, 'LoginCanvas/LoginPanel'), false, 'no login after a reload');
      await h.WaitInactive(page, 'MainCanvas/ConnectingPanel');
      await h.Settle(page);
      await h.Tap(page, 'MainCanvas/HomePanel/SafeArea/BoardSizeButton');
      await h.WaitActive(page, kSizePanel + 'Size9/Selected');
      assert.equal(await h.Shown(page, kSizePanel + 'Level/Hard/Selected'), true);
      // One guest: the server saw one new account, signed in twice.
      const log = server.log();
      assert.equal((log.match(/new account/g) || []).length, 1, log);
      assert.deepEqual(page.problems, []);
    })],
]);
