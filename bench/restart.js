#!/usr/bin/env node
// How fast sos-server answers again after a kill -9 with live matches: N pairs of guests are
// matched (their bets in escrow), the server is killed, and the restart is timed to its
// "listening on" line and to the first answer of GET /, over a few rounds on one data folder.
//
//   node bench/restart.js SOS_SERVER [PAIRS=50] [ROUNDS=5]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const http = require("http");
const { spawn } = require("child_process");
const { io } = require(path.join(__dirname, "..", "tests", "peers", "node_modules", "socket.io-client"));

const [serverBin, pairsArg, roundsArg] = process.argv.slice(2);
const pairs = Number(pairsArg || 50);
const rounds = Number(roundsArg || 5);
const data = fs.mkdtempSync(path.join(os.tmpdir(), "sos-restart-"));
const config = path.join(data, "..", `${path.basename(data)}.json`);
fs.writeFileSync(config, JSON.stringify({ turnSeconds: 600, robotWaitSeconds: 3600, leadInSeconds: 0,
  newAccountsPerAddress: 1000000000, maxSocketsPerAddress: 10000000 }));

function start() {
  const began = process.hrtime.bigint();
  const child = spawn(serverBin, ["--port", "0", "--data", data, "--admin-port", "0", "--config", config], { stdio: ["ignore", "pipe", "ignore"] });
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const m = text.match(/listening on \S*:(\d+)/);
      if (m && !child.port) {
        child.port = Number(m[1]);
        resolve({ child, port: child.port, listeningMs: Number(process.hrtime.bigint() - began) / 1e6, began });
      }
    });
    child.on("exit", () => reject(new Error("sos-server exited")));
  });
}

function answered(port) {
  return new Promise((resolve) => {
    const go = () => http.get(`http://127.0.0.1:${port}/`, (res) => { res.resume(); res.on("end", () => resolve()); }).on("error", () => setTimeout(go, 1));
    go();
  });
}

function client(port, sno) {
  const socket = io(`http://127.0.0.1:${port}/`, { transports: ["websocket"], reconnection: false, forceNew: true });
  const seen = [];
  socket.on("res", (m) => seen.push(m.en));
  const waitFor = (en) => new Promise((resolve) => { const t = setInterval(() => { if (seen.includes(en)) { clearInterval(t); resolve(); } }, 2); });
  const send = (en, d) => socket.emit("req", JSON.stringify({ en, data: d }));
  return { socket, seen, waitFor, send, sno };
}

async function liveMatches(port) {
  const all = [];
  for (let i = 0; i < pairs * 2; i++) {
    const c = client(port, `bench-${i}`);
    c.send("SP", { ult: "Guest", sno: c.sno, det: "Linux", device: "bench", un: `P${i}`, pp: "1" });
    all.push(c);
  }
  await Promise.all(all.map((c) => c.waitFor("SPR")));
  for (const c of all) c.send("BTC", { coins: "100" });
  await Promise.all(all.map((c) => c.waitFor("BTCR")));
  for (const c of all) c.send("WR", { coins: 100, boardSize: "[7,7]" });
  await Promise.all(all.map((c) => c.waitFor("PD")));
  return all;
}

(async () => {
  const figures = [];
  for (let round = 0; round < rounds; round++) {
    const s = await start();
    const answerMs = await answered(s.port).then(() => Number(process.hrtime.bigint() - s.began) / 1e6);
    if (round > 0) figures.push({ listeningMs: s.listeningMs, answerMs });
    const clients = await liveMatches(s.port);
    s.child.kill("SIGKILL");
    await new Promise((r) => s.child.once("exit", r));
    for (const c of clients) c.socket.disconnect();
  }
  const last = await start();
  figures.push({ listeningMs: last.listeningMs, answerMs: await answered(last.port).then(() => Number(process.hrtime.bigint() - last.began) / 1e6) });
  last.child.kill("SIGTERM");
  const avg = (k) => figures.reduce((x, f) => x + f[k], 0) / figures.length;
  const max = (k) => Math.max(...figures.map((f) => f[k]));
  console.log(`restart after kill -9 with ${pairs} live matches, ${figures.length} restarts:`);
  console.log(`  "listening on": mean ${avg("listeningMs").toFixed(1)} ms, max ${max("listeningMs").toFixed(1)} ms`);
  console.log(`  GET / answered: mean ${avg("answerMs").toFixed(1)} ms, max ${max("answerMs").toFixed(1)} ms`);
  fs.rmSync(data, { recursive: true, force: true });
  fs.rmSync(config, { force: true });
  process.exit(0);
})();
