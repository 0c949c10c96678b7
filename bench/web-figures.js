// The measuring half of bench/run-web: one sos-server, one fresh chromium profile, the figures
// printed one per line. It reuses the browser tests' harness (tests/web/browser-harness.js).
'use strict';

const h = require('../tests/web/browser-harness');

const idleSeconds = Number(process.argv[2] || 5);

// Sums what the page's requests cost on the wire while `body` runs, and how they were answered.
async function Transfers(page, body) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const seen = {bytes: 0, requests: 0, notModified: 0, fromCache: 0, largest: 0};
  const statuses = new Map();
  cdp.on('Network.responseReceived', (event) => statuses.set(event.requestId, event.response));
  cdp.on('Network.requestServedFromCache', () => { seen.fromCache++; });
  cdp.on('Network.loadingFinished', (event) => {
    const response = statuses.get(event.requestId);
    // Pictures the page makes from its own asset pack (blob:, data:) never touch the network.
    if (!response || /^(data|blob):/.test(response.url)) return;
    seen.requests++;
    if (process.env.SOS_BENCH_VERBOSE) console.log('  ' + response.status + ' ' + event.encodedDataLength + ' ' + response.url);
    seen.bytes += event.encodedDataLength;
    if (response.status === 304) seen.notModified++;
    seen.largest = Math.max(seen.largest, event.encodedDataLength);
  });
  await body();
  await cdp.detach();
  return seen;
}

// Seconds of main-thread work of the page so far (tasks, scripts, layout, paint).
async function CpuSeconds(cdp) {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function Idle(page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const cpuBefore = await CpuSeconds(cdp);
  const framesBefore = await page.evaluate(() => window.sosFrames);
  const start = Date.now();
  // The page is left alone for the measured span.
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const wall = (Date.now() - start) / 1000;
  const cpu = (await CpuSeconds(cdp)) - cpuBefore;
  const frames = (await page.evaluate(() => window.sosFrames)) - framesBefore;
  await cdp.detach();
  return {percent: 100 * cpu / wall, drawnPerSecond: frames / wall};
}

function Line(name, value, unit, target) {
  console.log(name.padEnd(44) + String(value).padStart(10) + ' ' + unit.padEnd(6) + (target ? ' (target ' + target + ')' : ''));
}

(async () => {
  await h.WithServerAndBrowser(async (server, browser) => {
    const page = await browser.newPage();
    await page.setViewport(h.kPhone);
    let first;
    const visit = await Transfers(page, async () => {
      await page.goto(server.url + 'play/', {waitUntil: 'load'});
      await page.waitForFunction(() => window.sosFrames > 0, {timeout: 30000});
      first = await page.evaluate(() => window.sosFirstFrame);
    });
    Line('first visit: transfer', (visit.bytes / 1e6).toFixed(2), 'MB', '<= 4 MB');
    Line('first visit: requests', visit.requests, '');
    Line('first frame after navigation', Math.round(first), 'ms', '<= 1500 ms');

    const again = await Transfers(page, async () => {
      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => window.sosFrames > 0, {timeout: 30000});
    });
    Line('return visit: transfer', (again.bytes / 1e3).toFixed(1), 'kB');
    Line('return visit: 304 answers', again.notModified, '');
    Line('return visit: from the browser cache', again.fromCache, '');
    Line('return visit: requests', again.requests, '');
    Line('return visit: largest response', (again.largest / 1e3).toFixed(1), 'kB', 'headers only');
    Line('return visit: first frame', Math.round(await page.evaluate(() => window.sosFirstFrame)), 'ms');

    await h.SignInAsGuest(page);
    const idle = await Idle(page, idleSeconds);
    Line('idle home screen: CPU of the page', idle.percent.toFixed(2), '%', '<= 3 %');
    Line('idle home screen: frames drawn', idle.drawnPerSecond.toFixed(2), '/s');

    await h.Tap(page, 'MainCanvas/HomePanel/SafeArea/CompButton');
    await h.WaitActive(page, 'Cell[6,6]');
    await h.DriveOk(page, 'advance 1');
    await page.evaluate(() => { window.sosFrameTimes = []; });
    // Real-time play: our letters by real taps, the computer's answers in real time.
    for (let move = 0; move < 6; move++) {
      const state = (await h.DriveOk(page, 'get GameController')).components.PlayingController;
      if (state.isGameOver) break;
      if (state.isMyTurn && state.currentPlayer === 'PlayerOne') {
        await h.Tap(page, '#S_Selector');
        await h.Tap(page, (await h.DriveOk(page, 'get #EmptyCell')).name);
      }
      await page.waitForFunction(() => {
        const s = JSON.parse(window.sosDrive('get GameController')).components.PlayingController;
        return s.isGameOver || (s.isMyTurn && s.currentPlayer === 'PlayerOne');
      }, {timeout: 10000, polling: 100});
    }
    const times = (await page.evaluate(() => window.sosFrameTimes)).slice().sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    Line('match: frames measured', times.length, '');
    Line('match: frame work, median', at(0.5).toFixed(2), 'ms');
    Line('match: frame work, 95th percentile', at(0.95).toFixed(2), 'ms', '<= 4 ms');
    Line('match: frame work, longest', times[times.length - 1].toFixed(2), 'ms');
  });
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
