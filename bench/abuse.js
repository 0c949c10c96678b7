#!/usr/bin/env node
// Whether one abusive client slows everybody else down. PAIRS pairs of guests play matches on
// sos-server, each mover answering its "TST" after a short pause; the time from a "MOU" to its
// "MOUR" is the move latency. It is measured for SECONDS without abuse, then for SECONDS while a
// second process runs the abusers:
//   - slow readers: sign in, stop reading their socket, and keep asking for leaderboards (below
//     the rate limit), so their replies pile up in the server until it drops them; they come back;
//   - flooders: sign in and fire hundreds of requests and junk frames at once, past the rate
//     limit, and reconnect as soon as the server drops them.
// Prints the move latency of each phase, and the time from "WR" to "PD" (a match start, which
// waits for the store's escrow, as the abusers' sign-ins do).
//
//   node bench/abuse.js SOS_SERVER [PAIRS=40] [SECONDS=10]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const http = require("http");
const { spawn, fork } = require("child_process");
const { io } = require(path.join(__dirname, "..", "tests", "peers", "node_modules", "socket.io-client"));

const kMovePauseMs = 40;

function client(port, sno) {
  const socket = io(`http://127.0.0.1:${port}/`, { transports: ["websocket"], reconnection: false, forceNew: true });
  const send = (en, d) => socket.emit("req", JSON.stringify({ en, data: d }));
  return { socket, send, sno, id: null };
}

function signIn(c, name) {
  return new Promise((resolve) => {
    c.socket.on("res", function first(m) {
      if (m && m.en === "SPR") {
        c.id = String(m.data.UserId);
        c.socket.off("res", first);
        resolve(c);
      }
    });
    c.send("SP", { ult: "Guest", sno: c.sno, det: "Linux", device: "bench", un: name, pp: "1" });
  });
}

// ---- the abusers (run in their own process, so that they do not slow this one) -----------------

async function abuse(port, slowReaders, flooders) {
  let stopping = false;
  const counts = { slowSessions: 0, floodSessions: 0, floodRequests: 0 };
  process.on("message", (m) => {
    if (m === "stop") {
      stopping = true;
      process.send(counts);
      setTimeout(() => process.exit(0), 50);
    }
  });
  const slow = async (i) => {
    while (!stopping) {
      const c = await signIn(client(port, `slow-${i}`), `Slow${i}`);
      counts.slowSessions++;
      // Stops reading: the server's replies wait in its send queue, then the kernel's buffers fill.
      c.socket.io.engine.transport.ws._socket.pause();
      await new Promise((resolve) => {
        const timer = setInterval(() => c.send("LB", [""]), 60);
        c.socket.on("disconnect", () => {
          clearInterval(timer);
          resolve();
        });
        const end = setInterval(() => {
          if (stopping) c.socket.disconnect();
        }, 100);
        c.socket.on("disconnect", () => clearInterval(end));
      });
    }
  };
  const flood = async (i) => {
    while (!stopping) {
      const c = await signIn(client(port, `flood-${i}`), `Flood${i}`);
      counts.floodSessions++;
      await new Promise((resolve) => {
        c.socket.on("disconnect", resolve);
        const blast = () => {
          for (let k = 0; k < 200; k++) {
            c.send("LB", [""]);
            c.socket.emit("req", "{not json");
            counts.floodRequests += 2;
          }
          if (!stopping && c.socket.connected) setTimeout(blast, 5);
          else c.socket.disconnect();
        };
        blast();
      });
    }
  };
  for (let i = 0; i < slowReaders; i++) slow(i);
  for (let i = 0; i < flooders; i++) flood(i);
}

if (process.argv[2] === "--abuse") {
  abuse(Number(process.argv[3]), 4, 4);
  return;
}

// ---- the players ----------------------------------------------------------------------------

const [serverBin, pairsArg, secondsArg] = process.argv.slice(2);
const pairs = Number(pairsArg || 40);
const seconds = Number(secondsArg || 10);
const data = fs.mkdtempSync(path.join(os.tmpdir(), "sos-abuse-"));
const config = path.join(data, "config.json");
fs.writeFileSync(config, JSON.stringify({ turnSeconds: 60, robotWaitSeconds: 3600, leadInSeconds: 0, startCoins: 100000000,
  newAccountsPerAddress: 1000000000, maxSocketsPerAddress: 10000000 }));

function start() {
  const child = spawn(serverBin, ["--port", "0", "--data", path.join(data, "db"), "--admin-port", "0", "--config", config],
    { stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  child.stderr.on("data", (chunk) => { log += chunk; });
  child.log = () => log;
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const m = text.match(/listening on \S*:(\d+)/);
      const a = text.match(/admin on \S*:(\d+)/);
      if (m && a && !child.port) {
        child.port = Number(m[1]);
        child.adminPort = Number(a[1]);
        resolve(child);
      }
    });
    child.on("exit", () => reject(new Error("sos-server exited")));
  });
}

// A player: re-enters the room after every match, moves a short pause after its "TST", and
// records the latency of each of its moves into `sink.samples`.
function play(c, sink) {
  let board = new Set();
  let sentAt = 0;
  let waitingSince = 0;
  const enter = () => c.send("BTC", { coins: "100" });
  c.socket.on("res", (m) => {
    if (!m) return;
    switch (m.en) {
      case "BTCR":
        waitingSince = performance.now();
        c.send("WR", { coins: 100, boardSize: "[7,7]" });
        break;
      case "PD":
        board = new Set();
        if (waitingSince) sink.starts.push(performance.now() - waitingSince);
        waitingSince = 0;
        break;
      case "TST":
        if (String(m.data.tos) !== c.id) break;
        setTimeout(() => {
          const free = [];
          for (let x = 0; x < 7; x++) for (let y = 0; y < 7; y++) if (!board.has(`${x},${y}`)) free.push([x, y]);
          if (free.length === 0) return;
          const [x, y] = free[Math.floor(Math.random() * free.length)];
          sentAt = performance.now();
          c.send("MOU", { cellIndex: `[${x},${y}]`, cellType: Math.random() < 0.5 ? "S" : "O" });
        }, kMovePauseMs);
        break;
      case "MOUR": {
        const cell = (m.data.cellIndex || []).map(Number);
        board.add(`${cell[0]},${cell[1]}`);
        if (sentAt) {
          sink.samples.push(performance.now() - sentAt);
          sentAt = 0;
        }
        break;
      }
      case "RST": setTimeout(enter, 5); break;
      default: break;
    }
  });
  enter();
}

function figures(label, samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))] || 0;
  console.log(`  ${label}: ${s.length} samples, p50 ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms, max ${(s[s.length - 1] || 0).toFixed(2)} ms`);
}

(async () => {
  const server = await start();
  const sink = { samples: [], starts: [] };
  const players = [];
  for (let i = 0; i < pairs * 2; i++) players.push(signIn(client(server.port, `bench-${i}`), `P${i}`));
  for (const c of await Promise.all(players)) play(c, sink);

  await new Promise((r) => setTimeout(r, 2000));  // warm-up
  sink.samples = [];
  sink.starts = [];
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const calm = sink.samples;
  const calmStarts = sink.starts;

  const abuser = fork(__filename, ["--abuse", String(server.port)]);
  sink.samples = [];
  sink.starts = [];
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const abused = sink.samples;
  const abusedStarts = sink.starts;
  const counts = await new Promise((resolve) => {
    abuser.once("message", resolve);
    abuser.send("stop");
  });

  console.log(`move latency ("MOU" to "MOUR") of ${pairs} matches, ${seconds} s each, a move ${kMovePauseMs} ms after its "TST":`);
  figures("without abuse", calm);
  figures("with 4 slow readers and 4 flooders", abused);
  console.log(`match start ("WR" to "PD", each player):`);
  figures("without abuse", calmStarts);
  figures("with 4 slow readers and 4 flooders", abusedStarts);
  console.log(`  abusers: ${counts.slowSessions} slow-reader sessions, ${counts.floodSessions} flood sessions, ${counts.floodRequests} flood requests sent`);
  const metrics = await new Promise((resolve) => {
    const token = fs.readFileSync(path.join(data, "db", "admin.token"), "utf8").trim();
    http.get({ host: "127.0.0.1", port: server.adminPort, path: "/metrics", headers: { Authorization: `Bearer ${token}` } }, (res) => {
      let body = "";
      res.on("data", (chunk) => { body += chunk; });
      res.on("end", () => resolve(body));
    }).on("error", () => resolve(""));
  });
  const drops = metrics.split("\n").filter((l) => l.startsWith("sos_dropped_sockets_total")).map((l) => l.replace("sos_dropped_sockets_total", "")).join(", ");
  console.log(`  sockets the server dropped: ${drops || "none"}`);
  server.kill("SIGTERM");
  await new Promise((r) => server.once("exit", r));
  fs.rmSync(data, { recursive: true, force: true });
  process.exit(0);
})();
