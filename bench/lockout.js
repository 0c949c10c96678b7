#!/usr/bin/env node
// Can one address lock everyone out of sos-server with idle sockets? The server runs under a small
// open-file limit; one loopback address opens SOCKETS raw WebSocket sockets that join the
// namespace, answer pings and never sign in. Then: how many the server holds, whether GET / (a
// balancer's health check, from 127.0.0.3) still answers, whether a fresh player from another loopback address
// (127.0.0.2) still signs in, the refusals counted on /metrics, the server's log lines, and how
// many idle sockets are left after the sign-in deadline. Loopback only, bounded in count and time.
//
//   node bench/lockout.js SOS_SERVER [SOCKETS=2600] [OPEN_FILES=2000]
//   SOS_LOCKOUT_CONFIG='{"maxSocketsPerAddress": 100000}' (more config keys for the server)
//   SOS_LOCKOUT_WAIT=40 (seconds to wait for the idle sockets to be closed; 0: skip)
//   SOS_LOCKOUT_PLAIN=1 (the idle sockets are TCP connections that never send a byte instead)
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const http = require("http");
const net = require("net");
const { spawn } = require("child_process");
const WebSocket = require(path.join(__dirname, "..", "tests", "peers", "node_modules", "ws"));

const [serverBin, socketsArg, filesArg] = process.argv.slice(2);
if (!serverBin) {
  console.error("usage: node bench/lockout.js SOS_SERVER [SOCKETS] [OPEN_FILES]");
  process.exit(2);
}
const sockets = Number(socketsArg || 2600);
const openFiles = Number(filesArg || 2000);
const waitSeconds = Number(process.env.SOS_LOCKOUT_WAIT ?? 40);
const kConnectMs = 5000;
const kBatch = 200;

const data = fs.mkdtempSync(path.join(os.tmpdir(), "sos-lockout-"));
const config = path.join(data, "config.json");
fs.writeFileSync(config, JSON.stringify({ ioThreads: 2, ...JSON.parse(process.env.SOS_LOCKOUT_CONFIG || "{}") }));

function startServer() {
  const child = spawn("prlimit", [`--nofile=${openFiles}:${openFiles}`, serverBin, "--port", "0", "--admin-port", "0",
    "--data", path.join(data, "data"), "--config", config], { stdio: ["ignore", "pipe", "pipe"] });
  child.logLines = [];
  let pending = "";
  child.stderr.on("data", (chunk) => {
    pending += chunk;
    const lines = pending.split("\n");
    pending = lines.pop();
    child.logLines.push(...lines);
  });
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const game = text.match(/listening on \S*:(\d+)/);
      const admin = text.match(/admin on \S*:(\d+)/);
      if (game && admin && !child.port) {
        child.port = Number(game[1]);
        child.adminPort = Number(admin[1]);
        resolve(child);
      }
    });
    child.on("exit", (code) => reject(new Error(`sos-server exited (${code}): ${child.logLines.slice(-5).join(" | ")}`)));
  });
}

// One raw Engine.IO socket: joins the namespace and answers pings. Resolves with "held", "refused
// <status>" or "failed <why>"; `onText` sees every text frame after the namespace answer.
function openSocket(port, localAddress, onText) {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/socket.io/?EIO=4&transport=websocket`, { localAddress });
    let settled = false;
    const settle = (how) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve({ how, ws });
    };
    const timer = setTimeout(() => {
      settle("failed timeout");
      ws.terminate();
    }, kConnectMs);
    ws.on("unexpected-response", (req, res) => {
      settle(`refused ${res.statusCode}`);
      req.destroy();
    });
    ws.on("error", (e) => settle(`failed ${e.code || e.message}`));
    ws.on("close", () => {
      ws.closed = true;
      settle("failed closed");
    });
    ws.on("message", (message, binary) => {
      if (binary) return;
      const text = message.toString();
      if (text.startsWith("0")) ws.send("40");
      else if (text === "2") ws.send("3");
      else if (text.startsWith("40")) settle("held");
      else if (onText) onText(text);
    });
  });
}

// A TCP connection that sends nothing: "held" once connected and still open a moment later.
// Resolves with an object of the shape openSocket gives (`closed`, `terminate`).
function openPlain(port, localAddress) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: "127.0.0.1", port, localAddress });
    const handle = { closed: false, terminate: () => socket.destroy() };
    let settled = false;
    const settle = (how) => {
      if (settled) return;
      settled = true;
      resolve({ how, ws: handle });
    };
    socket.on("connect", () => setTimeout(() => settle(handle.closed ? "failed closed" : "held"), 200));
    socket.on("error", (e) => settle(`failed ${e.code || e.message}`));
    socket.on("close", () => {
      handle.closed = true;
      settle("failed closed");
    });
  });
}

function getRoot(port) {
  const began = Date.now();
  return new Promise((resolve) => {
    // From an address of its own, as a balancer's health check comes.
    const req = http.get({ host: "127.0.0.1", port, path: "/", localAddress: "127.0.0.3", timeout: 3000 }, (res) => {
      let body = "";
      res.on("data", (c) => (body += c));
      res.on("end", () => resolve(`${res.statusCode} "${body}" in ${Date.now() - began} ms`));
    });
    req.on("timeout", () => {
      req.destroy();
      resolve("no answer within 3 s");
    });
    req.on("error", (e) => resolve(`failed: ${e.code || e.message}`));
  });
}

async function freshSignIn(port) {
  const began = Date.now();
  let signedIn = null;
  const opened = await openSocket(port, "127.0.0.2", (text) => {
    if (text.includes('"SPR"')) signedIn = Date.now() - began;
  });
  if (opened.how !== "held") return opened.how;
  const form = { ult: "Guest", sno: `lockout-fresh-${process.pid}`, det: "Linux", device: "bench", un: "Fresh", pp: "1" };
  opened.ws.send(`42${JSON.stringify(["req", JSON.stringify({ en: "SP", data: form })])}`);
  for (let waited = 0; waited < 5000 && signedIn === null; waited += 20) await new Promise((r) => setTimeout(r, 20));
  opened.ws.close();
  return signedIn === null ? "no SPR within 5 s" : `SPR in ${signedIn} ms`;
}

function metrics(server) {
  const token = fs.readFileSync(path.join(data, "data", "admin.token"), "utf8").trim();
  return new Promise((resolve) => {
    const req = http.get({ host: "127.0.0.1", port: server.adminPort, path: "/metrics", timeout: 5000,
      headers: { Authorization: `Bearer ${token}` } }, (res) => {
      let body = "";
      res.on("data", (c) => (body += c));
      res.on("end", () => resolve(body));
    });
    req.on("timeout", () => { req.destroy(); resolve(""); });
    req.on("error", () => resolve(""));
  });
}

(async () => {
  const server = await startServer();
  const began = Date.now();
  const idle = [];
  const outcomes = {};
  for (let i = 0; i < sockets; i += kBatch) {
    const batch = [];
    for (let j = i; j < Math.min(sockets, i + kBatch); j++) {
      batch.push(process.env.SOS_LOCKOUT_PLAIN ? openPlain(server.port, "127.0.0.1") : openSocket(server.port, "127.0.0.1"));
    }
    for (const result of await Promise.all(batch)) {
      outcomes[result.how] = (outcomes[result.how] || 0) + 1;
      if (result.how === "held") idle.push(result.ws);
    }
  }
  const openSeconds = (Date.now() - began) / 1000;
  const held = () => idle.filter((ws) => !ws.closed).length;
  const heldNow = held();
  const root = await getRoot(server.port);
  const fresh = await freshSignIn(server.port);
  const page = await metrics(server);
  const refused = page.split("\n").filter((l) => /^sos_(upgrades|connections)_refused_total/.test(l)).map((l) => l.replace(/^sos_|_refused_total/g, ""));
  const logAtCap = server.logLines.length;
  const acceptLines = server.logLines.filter((l) => /accepts? failed/.test(l)).length;

  let afterDeadline = "not waited";
  if (waitSeconds > 0) {
    for (let waited = 0; waited < waitSeconds * 1000 && held() > 0; waited += 250) await new Promise((r) => setTimeout(r, 250));
    afterDeadline = `${held()} still held after up to ${waitSeconds} s`;
  }
  const freshLater = waitSeconds > 0 ? await freshSignIn(server.port) : "not tried";

  const kind = process.env.SOS_LOCKOUT_PLAIN ? "silent TCP connections" : "idle sockets";
  console.log(`lock-out: ${sockets} ${kind} from 127.0.0.1 against an open-file limit of ${openFiles}`);
  console.log(`  attempts (${openSeconds.toFixed(1)} s): ${Object.entries(outcomes).map(([k, v]) => `${k} ${v}`).join(", ")}`);
  console.log(`  idle sockets held: ${heldNow}`);
  console.log(`  GET / from 127.0.0.3 at the cap: ${root}`);
  console.log(`  fresh sign-in from 127.0.0.2 at the cap: ${fresh}`);
  console.log(`  refusals on /metrics: ${refused.length ? refused.join(", ") : "none counted"}`);
  console.log(`  server log: ${logAtCap} lines, ${acceptLines} about failed accepts`);
  console.log(`  after the sign-in deadline: ${afterDeadline}; fresh sign-in then: ${freshLater}`);
  if (process.env.SOS_LOCKOUT_LOG) for (const line of server.logLines) console.log(`    log: ${line}`);

  for (const ws of idle) ws.terminate();
  server.kill("SIGTERM");
  await new Promise((r) => setTimeout(r, 200));
  process.exit(0);
})().catch((e) => {
  console.error(`lockout: ${e.message}`);
  process.exit(1);
});
