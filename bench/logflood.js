#!/usr/bin/env node
// Whether one anonymous socket can flood the server's log, and whether a log that drains slowly
// stops the game. One bare WebSocket joins the namespace and sends packets the server serves
// nothing for (a number for an event name: once dropped unread, now refused as an unknown event)
// as fast as it can, reconnecting whenever it is dropped.
//   1. FLOOD seconds with standard error read as fast as it comes: the log's lines/s and bytes/s.
//   2. SECONDS more with standard error on a pipe drained slowly (1 KiB every 100 ms, as a log
//      shipper that falls behind): whether "GET /", guest sign-ins and a running match still
//      answer, and how fast.
// With VERBOSE=1 the server runs with --verbose and every other packet is a request that does not
// parse ('42["req","{bad"]'), each refusal a debug line: a flood of lines nothing folds, to see
// the log's queue drop lines rather than stall the game.
// Loopback only; the flood stops after MAX_PACKETS packets or at the end, whichever comes first.
//
//   node bench/logflood.js SOS_SERVER [SECONDS=10] [FLOOD=5] [MAX_PACKETS=50000000] [VERBOSE=0]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const http = require("http");
const { spawn, fork } = require("child_process");
const peers = path.join(__dirname, "..", "tests", "peers", "node_modules");
const { io } = require(path.join(peers, "socket.io-client"));
const WebSocket = require(path.join(peers, "ws"));

const kProbeTimeoutMs = 3000;

// ---- the flooder (a process of its own, so that its loop does not delay the probes) -----------

function flood(port, maxPackets, verbose) {
  let stopping = false;
  const counts = { packets: 0, sockets: 0 };
  process.on("message", (m) => {
    if (m !== "stop") return;
    stopping = true;
    process.send(counts);
    setTimeout(() => process.exit(0), 50);
  });
  // Its parent gone, it stops too.
  process.on("disconnect", () => process.exit(0));
  const once = () => new Promise((resolve) => {
    // Uncompressed: compressed frames wait in a queue that bufferedAmount does not count.
    const ws = new WebSocket(`ws://127.0.0.1:${port}/socket.io/?EIO=4&transport=websocket`, { perMessageDeflate: false });
    counts.sockets++;
    // A turn's worth at a time: the loop must yield for the close (and the pings) to be seen.
    const blast = () => {
      for (let n = 0; n < 2000 && ws.readyState === WebSocket.OPEN && ws.bufferedAmount < (1 << 20) &&
           counts.packets < maxPackets && !stopping; n++) {
        ws.send(verbose && counts.packets % 2 === 1 ? '42["req","{bad"]' : '42[1,"x"]');
        counts.packets++;
      }
      if (ws.readyState === WebSocket.OPEN && !stopping && counts.packets < maxPackets) setImmediate(blast);
    };
    ws.on("message", (data) => {
      const text = data.toString();
      if (text.startsWith("0")) ws.send("40");
      else if (text.startsWith("40")) blast();
      else if (text === "2") ws.send("3");
    });
    ws.on("close", resolve);
    ws.on("error", () => resolve());
  });
  (async () => {
    while (!stopping && counts.packets < maxPackets) await once();
  })();
}

if (process.argv[2] === "--flood") {
  flood(Number(process.argv[3]), Number(process.argv[4]), process.argv[5] === "1");
  return;
}

// ---- the server, its log, the probes ------------------------------------------------------------

const [serverBin, secondsArg, floodArg, maxArg, verboseArg] = process.argv.slice(2);
const verbose = verboseArg === "1";
const seconds = Number(secondsArg || 10);
const floodSeconds = Number(floodArg || 5);
const maxPackets = Number(maxArg || 50000000);
const data = fs.mkdtempSync(path.join(os.tmpdir(), "sos-logflood-"));
const config = path.join(data, "config.json");
fs.writeFileSync(config, JSON.stringify({ turnSeconds: 60, robotWaitSeconds: 3600, leadInSeconds: 0 }));
const log = { bytes: 0, lines: 0, slow: false, lost: 0 };

function start() {
  const flags = ["--port", "0", "--data", path.join(data, "db"), "--admin-port", "0", "--config", config];
  if (verbose) flags.push("--verbose");
  const child = spawn(serverBin, flags, { stdio: ["ignore", "pipe", "pipe"] });
  const count = (chunk) => {
    log.bytes += chunk.length;
    for (let i = 0; i < chunk.length; i++) if (chunk[i] === 10) log.lines++;
    // The server's own count of the lines it could not write in time, told once it caught up (a
    // notice may straddle two chunks and be missed: a lower bound).
    for (const m of chunk.toString().matchAll(/ (\d+) log lines dropped/g)) log.lost += Number(m[1]);
  };
  child.stderr.on("data", count);
  // Slow draining: the stream is paused and read by hand; once Node's own buffer is full it stops
  // reading the pipe, and the pipe fills up behind it.
  child.slowDrain = () => {
    child.stderr.off("data", count);
    child.stderr.pause();
    log.slow = true;
    const timer = setInterval(() => {
      const chunk = child.stderr.read(1024) || child.stderr.read();
      if (chunk) count(chunk);
    }, 100);
    return () => {
      clearInterval(timer);
      child.stderr.on("data", count);
      child.stderr.resume();
    };
  };
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const m = text.match(/listening on \S*:(\d+)/);
      if (m && !child.port) {
        child.port = Number(m[1]);
        resolve(child);
      }
    });
    child.on("exit", () => reject(new Error("sos-server exited")));
  });
}

function timed(promise) {
  const t0 = performance.now();
  const deadline = new Promise((resolve) => setTimeout(() => resolve(false), kProbeTimeoutMs));
  return Promise.race([promise.then(() => performance.now() - t0), deadline]);
}

function getRoot(port) {
  return new Promise((resolve) => {
    const request = http.get({ host: "127.0.0.1", port, path: "/", agent: false }, (res) => {
      res.resume();
      res.on("end", resolve);
    });
    request.on("error", () => {});
    request.setTimeout(kProbeTimeoutMs, () => request.destroy());
  });
}

function guest(port, sno) {
  const socket = io(`http://127.0.0.1:${port}/`, { transports: ["websocket"], reconnection: false, forceNew: true });
  const send = (en, d) => socket.emit("req", JSON.stringify({ en, data: d }));
  const next = (en) => new Promise((resolve) => {
    const on = (m) => {
      if (m && m.en === en) {
        socket.off("res", on);
        resolve(m.data);
      }
    };
    socket.on("res", on);
  });
  const signIn = () => {
    const answer = next("SPR");
    send("SP", { ult: "Guest", sno, det: "Linux", device: "bench", un: sno.slice(0, 12), pp: "1" });
    return answer;
  };
  return { socket, send, next, signIn };
}

// Two guests playing match after match: every answered move is a sample.
async function playPair(port, sink) {
  const players = [guest(port, "flood-bench-a"), guest(port, "flood-bench-b")];
  const ids = [];
  for (const p of players) ids.push(String((await p.signIn()).UserId));
  players.forEach((p, i) => {
    let taken = new Set();
    let sentAt = 0;
    const enter = () => p.send("BTC", { coins: "100" });
    p.socket.on("res", (m) => {
      if (!m) return;
      if (m.en === "BTCR") p.send("WR", { coins: 100, boardSize: "[7,7]" });
      if (m.en === "PD") taken = new Set();
      if (m.en === "PD" && i === 0) sink.matches++;
      if (m.en === "TST" && String(m.data.tos) === ids[i]) {
        for (let cell = 0; cell < 49; cell++) {
          const key = `${Math.floor(cell / 7)},${cell % 7}`;
          if (taken.has(key)) continue;
          sentAt = performance.now();
          p.send("MOU", { cellIndex: `[${key}]`, cellType: "S" });
          break;
        }
      }
      if (m.en === "MOUR") {
        taken.add((m.data.cellIndex || []).map(Number).join(","));
        if (sentAt) sink.moves.push(performance.now() - sentAt);
        sentAt = 0;
      }
      if (m.en === "RST") setTimeout(enter, 5);
    });
    enter();
  });
  return players;
}

function figures(label, samples, asked) {
  const s = samples.filter((v) => v !== false).sort((a, b) => a - b);
  const at = (q) => (s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : 0);
  const of = asked === undefined ? "" : ` of ${asked}`;
  console.log(`  ${label}: ${s.length}${of} answered, p50 ${at(0.5).toFixed(1)} ms, max ${(s[s.length - 1] || 0).toFixed(1)} ms`);
}

(async () => {
  const server = await start();
  // Bounded in time whatever happens.
  setTimeout(() => {
    console.log("logflood: out of time; stopping");
    server.kill("SIGKILL");
    process.exit(1);
  }, (seconds + floodSeconds + 30) * 1000).unref();
  const sink = { moves: [], matches: 0 };
  const pair = await playPair(server.port, sink);
  await new Promise((r) => setTimeout(r, 1000));

  const flooder = fork(__filename, ["--flood", String(server.port), String(maxPackets), verbose ? "1" : "0"]);
  const before = { ...log };
  let t0 = performance.now();
  await new Promise((r) => setTimeout(r, floodSeconds * 1000));
  const fast = { lines: log.lines - before.lines, bytes: log.bytes - before.bytes, s: (performance.now() - t0) / 1000 };

  const stopDraining = server.slowDrain();
  sink.moves = [];
  sink.matches = 0;
  const roots = [];
  const signIns = [];
  let asked = 0;
  const probes = setInterval(() => {
    roots.push(timed(getRoot(server.port)));
    const g = guest(server.port, `flood-probe-${asked++}`);
    signIns.push(timed(g.signIn()).then((v) => {
      g.socket.disconnect();
      return v;
    }));
  }, 500);
  const slowBefore = { ...log };
  t0 = performance.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  clearInterval(probes);
  const slow = { lines: log.lines - slowBefore.lines, bytes: log.bytes - slowBefore.bytes, s: (performance.now() - t0) / 1000 };
  const rootTimes = await Promise.all(roots);
  const signInTimes = await Promise.all(signIns);
  const moves = sink.moves.slice();
  const matches = sink.matches;
  const counts = await new Promise((resolve) => {
    flooder.once("message", resolve);
    flooder.send("stop");
  });
  stopDraining();

  const rate = (p) => `${Math.round(p.lines / p.s)} lines/s, ${(p.bytes / p.s / 1e6).toFixed(2)} MB/s`;
  const kinds = verbose ? `number-named events and unparsable requests, --verbose` : `number-named events ('42[1,"x"]')`;
  console.log(`log flood: one anonymous socket sending ${kinds}, reconnecting when dropped`);
  console.log(`  flood: ${counts.packets} packets on ${counts.sockets} socket(s)`);
  console.log(`  log with standard error read at once (${floodSeconds} s): ${rate(fast)}`);
  console.log(`  log with standard error drained slowly (${seconds} s): ${rate(slow)} read`);
  console.log(`while standard error drains slowly (answers within ${kProbeTimeoutMs} ms count):`);
  figures("GET /", rootTimes, rootTimes.length);
  figures("guest sign-in", signInTimes, signInTimes.length);
  figures(`moves of a running match (${matches} match start(s))`, moves);
  for (const p of pair) p.socket.disconnect();
  server.kill("SIGTERM");
  const exited = await Promise.race([new Promise((r) => server.once("exit", () => r(true))),
    new Promise((r) => setTimeout(() => r(false), 10000))]);
  if (!exited) {
    console.log("  sos-server did not stop within 10 s of SIGTERM: killed");
    server.kill("SIGKILL");
  }
  console.log(`log lines the server dropped rather than wait for standard error (its own count): ${log.lost}`);
  fs.rmSync(data, { recursive: true, force: true });
  process.exit(0);
})();
