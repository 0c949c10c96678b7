// Sound in the browser: nothing sounds before the page's first touch (browsers allow none before
// it); the music, playing from the first frame, starts at that touch; the game's effects start as
// Web Audio voices of their own, and a voice the game is done with is stopped. The page's buffer sources are counted by wrapping Web Audio's own start and stop.
'use strict';

const assert = require('node:assert/strict');
const h = require('./browser-harness');

// Counts each buffer source started or stopped from now on, in window.sosSounds.
async function CountSounds(page) {
  await page.evaluate(() => {
    window.sosSounds = {started: [], stopped: 0};
    const node = AudioBufferSourceNode.prototype;
    const start = node.start;
    const stop = node.stop;
    node.start = function(...args) {
      window.sosSounds.started.push({loop: this.loop, seconds: this.buffer.duration});
      return start.apply(this, args);
    };
    node.stop = function(...args) {
      window.sosSounds.stopped++;
      return stop.apply(this, args);
    };
  });
}

const Sounds = (page) => page.evaluate(() => window.sosSounds);

// Resolves once `test(window.sosSounds)` holds; the sounds are decoded and started asynchronously.
async function WaitSounds(page, test, what, ...args) {
  await page.waitForFunction(test, {timeout: 10000, polling: 50}, ...args).catch(async () => {
    assert.fail(what + ': ' + JSON.stringify(await Sounds(page)));
  });
}

h.RunCases([
  ['nothing sounds before the first touch; the music starts at it, the effects start and stop', () =>
    h.WithServerAndBrowser(async (server, browser) => {
      const page = await h.OpenGame(browser, server, h.kPhone);
      await CountSounds(page);
      await h.DriveOk(page, 'advance 3.2');
      assert.deepEqual(await Sounds(page), {started: [], stopped: 0}, 'no sound before the first touch');

      await h.SignInAsGuest(page);
      await WaitSounds(page, () => window.sosSounds.started.some((s) => s.loop), 'the music after the first touch');
      const music = (await Sounds(page)).started.filter((s) => s.loop);
      assert.equal(music.length, 1, 'one music voice: ' + JSON.stringify(music));
      // Taking the first day's bonus plays the coin sound.
      await WaitSounds(page, () => window.sosSounds.started.some((s) => !s.loop), 'the coin sound');

      // The letter selector's sound: a voice of its own, stopped once its clip is over in game time.
      await h.Tap(page, 'MainCanvas/HomePanel/SafeArea/CompButton');
      await h.WaitActive(page, 'Cell[3,3]');
      await h.DriveOk(page, 'advance 1');
      const before = (await Sounds(page)).started.length;
      await h.Tap(page, '#S_Selector');
      await WaitSounds(page, (n) => window.sosSounds.started.length > n, 'the selector sound', before);
      await h.DriveOk(page, 'advance 1');
      await WaitSounds(page, () => window.sosSounds.stopped >= window.sosSounds.started.filter((s) => !s.loop).length,
        'every effect stopped');
      assert.deepEqual(page.problems, []);
    })],
]);
