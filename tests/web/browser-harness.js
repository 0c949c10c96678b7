// What the browser tests share: a sos-server on a free loopback port with a fresh data folder,
// the system chromium (headless, driven by puppeteer-core over a pipe, so it opens no port), and
// the game's page with its driver. Every wait is on an event or a condition with a deadline;
// game time is stepped with the driver's `advance`, never waited out.
'use strict';

const assert = require('node:assert/strict');
const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require(path.join(__dirname, '..', 'peers', 'node_modules', 'puppeteer-core'));

const SERVER = process.env.SOS_SERVER_BIN;
const CHROMIUM = process.env.SOS_CHROMIUM || '/usr/bin/chromium';
const WEB = process.env.SOS_WEB_DIR;

function TempFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Keeps every line a process writes on its standard output, for WaitForLine.
function CollectLines(child) {
  const lines = [];
  const waiting = new Set();
  let buffered = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf('\n')) >= 0) {
      lines.push(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
    }
    for (const wake of waiting) wake();
  });
  child.on('exit', () => { for (const wake of waiting) wake(); });
  return {lines, waiting};
}

// Resolves with the match of the first output line that `wanted` matches; rejects at the deadline
// or when the process ends first.
function WaitForLine(child, output, wanted, ms, what) {
  return new Promise((resolve, reject) => {
    const check = () => {
      for (const line of output.lines) {
        const match = line.match(wanted);
        if (match) return done(null, match);
      }
      if (child.exitCode !== null || child.signalCode !== null)
        done(new Error(what + ' ended before printing ' + wanted));
    };
    const timer = setTimeout(() => done(new Error(what + ': no line matching ' + wanted + ' within ' + ms + ' ms')), ms);
    function done(error, match) {
      clearTimeout(timer);
      output.waiting.delete(check);
      if (error) reject(error); else resolve(match);
    }
    output.waiting.add(check);
    check();
  });
}

// A sos-server serving `web` (a folder, or null for the default) at /play/.
async function StartServer({web = WEB, extraArgs = []} = {}) {
  assert.ok(SERVER, 'SOS_SERVER_BIN names the sos-server program');
  const data = TempFolder('sos-web-server-');
  const args = ['--port', '0', '--admin-port', '0', '--data', data, ...extraArgs];
  if (web) args.push('--web', web);
  const child = spawn(SERVER, args, {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => { log += text; });
  const output = CollectLines(child);
  const port = Number((await WaitForLine(child, output, /listening on .*:(\d+)/, 20000, 'sos-server'))[1]);
  const admin = Number((await WaitForLine(child, output, /admin on .*:(\d+)/, 20000, 'sos-server'))[1]);
  return {
    port,
    // `sos-server admin COMMAND ...` against this server: its exit code and output.
    admin(...command) {
      const result = spawnSync(SERVER, ['admin', '--data', data, '--admin-port', String(admin), ...command],
                               {encoding: 'utf8', timeout: 20000});
      return {code: result.status, out: result.stdout + result.stderr};
    },
    url: 'http://127.0.0.1:' + port + '/',
    log: () => log,
    async stop() {
      if (child.exitCode === null) {
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
        await ended;
        clearTimeout(timer);
      }
      fs.rmSync(data, {recursive: true, force: true});
    },
  };
}

async function LaunchBrowser() {
  const profile = TempFolder('sos-web-chromium-');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    pipe: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions', '--mute-audio'],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const kDesktop = {width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false};

// Opens the game in a new page (at `address` below the server's, the game's own by default) and
// resolves once its first frame is drawn. Page errors and content-security violations are
// collected in page.problems.
async function OpenGame(browser, server, viewport, address = 'play/') {
  assert.ok(WEB && fs.existsSync(path.join(WEB, 'index.html')),
    'the web client is built in ' + WEB + ' (scripts/web builds it; scripts/test runs that)');
  const page = await browser.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (/Content Security Policy|Refused to/.test(message.text())) page.problems.push('console: ' + message.text());
  });
  await page.setViewport(viewport);
  await page.goto(server.url + address, {waitUntil: 'load'});
  await page.waitForFunction(() => window.sosFrames > 0, {timeout: 30000});
  return page;
}

// One driver command; its JSON answer.
async function Drive(page, line) {
  return JSON.parse(await page.evaluate((text) => window.sosDrive(text), line));
}

async function DriveOk(page, line) {
  const answer = await Drive(page, line);
  assert.equal(answer.ok, true, line + ' -> ' + JSON.stringify(answer));
  return answer;
}

// Where the centre of a scene object is on the page, in CSS pixels from the top left.
async function PagePoint(page, objectPath) {
  const answer = await DriveOk(page, 'get ' + objectPath);
  assert.ok(answer.screenPoint, objectPath + ' has a place on the screen');
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, height: c.height, ratio: c.width / r.width};
  });
  const [x, y] = answer.screenPoint;
  return {x: canvas.left + x / canvas.ratio, y: canvas.top + (canvas.height - y) / canvas.ratio};
}

// A real tap on an object's centre: a finger on a touch page, else the mouse. Resolves once the
// game has taken both events (the press and the release) in its frames.
async function Tap(page, objectPath) {
  const point = await PagePoint(page, objectPath);
  const before = await page.evaluate(() => window.sosInputs);
  const touch = page.viewport() && page.viewport().hasTouch;
  if (touch) await page.touchscreen.tap(point.x, point.y);
  else await page.mouse.click(point.x, point.y);
  await page.waitForFunction((count) => window.sosInputs >= count, {timeout: 10000}, before + 2);
}

// Resolves once `objectPath` is active in the hierarchy, asking the page between its frames.
async function WaitActive(page, objectPath, ms = 15000) {
  await page.waitForFunction((p) => {
    const answer = JSON.parse(window.sosDrive('get ' + p));
    return answer.ok && answer.activeInHierarchy;
  }, {timeout: ms, polling: 50}, objectPath);
}

async function WaitInactive(page, objectPath, ms = 15000) {
  await page.waitForFunction((p) => {
    const answer = JSON.parse(window.sosDrive('get ' + p));
    return answer.ok && !answer.activeInHierarchy;
  }, {timeout: ms, polling: 50}, objectPath);
}

// Whether an object is active in the hierarchy now.
async function Shown(page, objectPath) {
  const answer = await Drive(page, 'get ' + objectPath);
  return answer.ok && answer.activeInHierarchy;
}

// From the launch screen through the guest sign-in to home, with real taps; the sign-in goes to
// the server over the page's WebSocket. The first sign-in's daily bonus is taken, and the offers
// of the first start (share, rate) are closed.
async function SignInAsGuest(page) {
  await DriveOk(page, 'advance 3.2');
  await WaitActive(page, 'LoginCanvas/LoginPanel/GuestButton');
  await Tap(page, 'LoginCanvas/LoginPanel/GuestButton');
  await WaitActive(page, 'LoginCanvas/ProfileEditPanel/SafeArea/SaveButton');
  await Tap(page, 'LoginCanvas/ProfileEditPanel/SafeArea/SaveButton');
  // Closing the panel runs the interstitial's preloader, which covers home for a second.
  await DriveOk(page, 'advance 1.1');
  await WaitActive(page, 'DailyBonusCanvas/DBPanel/Bg/GetIt');
  await DriveOk(page, 'advance 1');
  await Tap(page, 'DailyBonusCanvas/DBPanel/Bg/GetIt');
  await WaitInactive(page, 'DailyBonusCanvas/DBPanel');
  // A second after the bonus the first start may offer sharing or a rating; closing either shows
  // the preloader for a moment.
  for (let round = 0; round < 3; round++) {
    await DriveOk(page, 'advance 1.5');
    for (const offer of ['MainCanvas/iOSSharePanel', 'MainCanvas/RateUsPanel'])
      if (await Shown(page, offer)) await Tap(page, offer + '/Bg/CloseButton');
    await Settle(page);
  }
  await WaitActive(page, 'MainCanvas/HomePanel');
  await WaitInactive(page, 'MainCanvas/ConnectingPanel');
}

// From home, the Size panel's computer level and board size with real touches; the panel closes
// on the size.
const kSizePanel = 'MainCanvas/BoardSizePanel/Bg/';
async function PickLevelAndSize(page, level, size) {
  await Tap(page, 'MainCanvas/HomePanel/SafeArea/BoardSizeButton');
  await WaitActive(page, 'MainCanvas/BoardSizePanel');
  await Tap(page, kSizePanel + 'Level/' + level);
  await WaitActive(page, kSizePanel + 'Level/' + level + '/Selected');
  await Tap(page, kSizePanel + 'Size' + size);
  await WaitInactive(page, 'MainCanvas/BoardSizePanel');
}

// Closing a panel shows the interstitial's preloader over everything for a moment of game time.
async function Settle(page) {
  for (let i = 0; i < 20 && await Shown(page, 'PreloaderCanvas/PreloaderPanel'); i++) await DriveOk(page, 'advance 0.5');
  assert.equal(await Shown(page, 'PreloaderCanvas/PreloaderPanel'), false, 'the preloader goes');
}

// Runs `body` with a server and a browser, and stops both whatever happens.
async function WithServerAndBrowser(body, serverOptions) {
  const server = await StartServer(serverOptions);
  let browser;
  try {
    browser = await LaunchBrowser();
    await body(server, browser);
  } catch (error) {
    process.stderr.write('sos-server log:\n' + server.log() + '\n');
    throw error;
  } finally {
    if (browser) await browser.close();
    await server.stop();
  }
}

// A test file's cases, run one after another; the process fails if any does.
async function RunCases(cases) {
  let failed = 0;
  for (const [name, body] of cases) {
    try {
      await body();
      console.log('ok   ' + name);
    } catch (error) {
      failed++;
      console.log('FAIL ' + name + '\n' + (error && error.stack || error));
    }
  }
  process.exit(failed ? 1 : 0);
}

module.exports = {
  kDesktop, kPhone, kSizePanel, Drive, DriveOk, LaunchBrowser, OpenGame, PagePoint, PickLevelAndSize, RunCases, Settle, Shown,
  SignInAsGuest, StartServer, Tap, TempFolder, WaitActive, WaitInactive, WithServerAndBrowser,
};
