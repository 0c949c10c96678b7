// A friend's link in the browser: a headless `sos` player opens a private table and reads its
// code off the screen; the browser opens the game at `/play/?code=CODE`, signs in and goes online
// as usual, and the room panel opens the Enter-code panel with that code filled in. "Join" pairs
// the two through the room pairing's match panel.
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
const kEnter = 'MainCanvas/EnterCodePanel';

h.RunCases([
  ['a link with a table code fills the Enter-code panel, and Join pairs the browser with the table', async () => {
    const config = path.join(h.TempFolder('sos-web-friend-'), 'server.json');
    fs.writeFileSync(config, JSON.stringify({robotWaitSeconds: 60, turnSeconds: 10}));
    await h.WithServerAndBrowser(async (server, browser) => {
      const other = new HeadlessPlayer(server.url, 5);
      try {
        await other.SignInAsGuest();
        await other.TapWhenShown(kHome + 'OnlineButton');
        await other.Ok('wait MainCanvas/ColorSelectionPanel 15');
        await other.Send('advance 1');
        await other.Ok('tap ' + kColours + 'ConfirmButton');
        await other.TapWhenShown(kRooms + 'FriendButton', 5);
        await other.TapWhenShown('MainCanvas/FriendBetPanel/Bg/Bet100', 5);
        await other.Ok('wait MainCanvas/FriendCodePanel 10');
        const code = (await other.Ok('get MainCanvas/FriendCodePanel/Bg/CodeBox/Code')).text;
        assert.match(code, /^[A-Z2-9]{6}$/);

        // The creator's game runs only within its commands: it is kept running (its connection
        // and its checks of the server included) while the browser plays.
        let stepping = true;
        const running = (async () => {
          while (stepping) await other.Send('wait #no-such-tag-anywhere 0.05');
        })();
        // The address's code in lower case, as a friend might type it into a link.
        const page = await h.OpenGame(browser, server, h.kPhone, 'play/?code=' + code.toLowerCase());
        await h.SignInAsGuest(page);
        assert.equal(await h.Shown(page, kEnter), false, 'nothing opens before the rooms');
        await h.Tap(page, kHome + 'OnlineButton');
        await h.WaitActive(page, 'MainCanvas/ColorSelectionPanel');
        await h.DriveOk(page, 'advance 1');
        await h.Tap(page, kColours + 'ConfirmButton');
        await h.WaitActive(page, kEnter);
        assert.equal((await h.DriveOk(page, 'get ' + kEnter + '/Bg/CodeField')).components.InputField.text, code);
        await h.Tap(page, kEnter + '/Bg/JoinButton');
        await h.WaitActive(page, 'MainCanvas/MatchDetailsPanel');
        stepping = false;
        await running;
        let paired = false;
        for (let step = 0; step < 200 && !paired; step++) {
          await other.Send('wait #no-such-tag-anywhere 0.05');
          paired = (await other.Send('get ' + kMatch + 'OpponentName')).text !== '???' &&
                   await other.Shown('MainCanvas/MatchDetailsPanel');
        }
        assert.ok(paired, 'the creator is paired');
        assert.equal((await other.Ok('get ' + kMatch + 'OpponentName')).text,
                     (await h.DriveOk(page, 'get ' + kHome + 'UseName')).text, 'the creator sees the browser player');
        await page.waitForFunction((p) => JSON.parse(window.sosDrive('get ' + p)).text !== '???',
                                   {timeout: 15000, polling: 50}, kMatch + 'OpponentName');
        assert.equal((await h.DriveOk(page, 'get ' + kMatch + 'OpponentName')).text,
                     (await other.Ok('get ' + kHome + 'UseName')).text, 'the browser sees the creator');
        assert.deepEqual(page.problems, []);
      } finally {
        await other.Stop();
      }
    }, {extraArgs: ['--config', config]});
  }],
]);
