// A `sos --headless --drive` game as a second player for the browser tests: one command a line in,
// one JSON answer a line out. Its frames (and so its network) run only while a command runs, so a
// test keeps it going with short real-time `wait`s.
'use strict';

const {spawn} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./browser-harness');

const SOS = process.env.SOS_BIN;

class HeadlessPlayer {
  constructor(serverUrl, seed) {
    this.data = h.TempFolder('sos-web-headless-');
    this.child = spawn(SOS, ['--headless', '--drive', '--server', serverUrl, '--data-dir', path.join(this.data, 'game'),
                             '--seed', String(seed)], {stdio: ['pipe', 'pipe', 'pipe']});
    this.child.stdout.setEncoding('utf8');
    this.child.stderr.resume();
    this.buffered = '';
    this.waiting = [];
    this.child.stdout.on('data', (chunk) => {
      this.buffered += chunk;
      let end;
      while ((end = this.buffered.indexOf('\n')) >= 0) {
        const line = this.buffered.slice(0, end);
        this.buffered = this.buffered.slice(end + 1);
        const next = this.waiting.shift();
        if (next) next.resolve(line);
      }
    });
    this.child.on('exit', () => { for (const next of this.waiting.splice(0)) next.reject(new Error('sos ended')); });
  }

  // One command; its answer. A command never takes longer than its own limit plus a margin.
  Send(command, ms = 60000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no answer to "' + command + '" within ' + ms + ' ms')), ms);
      this.waiting.push({
        resolve: (line) => { clearTimeout(timer); resolve(JSON.parse(line)); },
        reject: (error) => { clearTimeout(timer); reject(error); },
      });
      this.child.stdin.write(command + '\n');
    });
  }

  async Ok(command) {
    const answer = await this.Send(command);
    if (!answer.ok) throw new Error(command + ' -> ' + JSON.stringify(answer));
    return answer;
  }

  async Shown(objectPath) {
    const answer = await this.Send('get ' + objectPath);
    return answer.ok && answer.activeInHierarchy;
  }

  async TapWhenShown(objectPath, seconds = 15) {
    await this.Ok('wait ' + objectPath + ' ' + seconds);
    await this.Ok('tap ' + objectPath);
  }

  // As the e2e tests sign in: a guest, the first day's bonus taken, the first start's offers closed.
  async SignInAsGuest() {
    await this.Send('advance 3');
    await this.TapWhenShown('LoginCanvas/LoginPanel/GuestButton');
    await this.TapWhenShown('LoginCanvas/ProfileEditPanel/SafeArea/SaveButton');
    await this.Send('advance 3');
    await this.Ok('wait DailyBonusCanvas/DBPanel 15');
    await this.Send('advance 1');
    await this.Ok('tap DailyBonusCanvas/DBPanel/Bg/GetIt');
    await this.Send('advance 2');
    for (const offer of ['MainCanvas/iOSSharePanel', 'MainCanvas/RateUsPanel'])
      if (await this.Shown(offer)) await this.Ok('tap ' + offer + '/Bg/CloseButton');
    await this.Ok('wait MainCanvas/HomePanel 10');
  }

  async Stop() {
    if (this.child.exitCode === null) {
      const ended = new Promise((resolve) => this.child.once('exit', resolve));
      this.child.stdin.end('quit\n');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
      await ended;
      clearTimeout(timer);
    }
    fs.rmSync(this.data, {recursive: true, force: true});
  }
}

module.exports = {HeadlessPlayer};
