#!/usr/bin/env node
// Is a win read in "RST" still paid after a kill -9 at that instant? Each round starts a fresh
// sos-server, plays a match between two guests to a forfeit after both moved
// (tests/peers/contract/rstkill.js), kills the server the moment the winner reads "RST", starts
// it again on the same data folder and asks the admin port for the winner's balance. With
// --outage the store is kept from writing (another process holds the database's write lock, as
// a stuck disk would) from just before the match ends until after the kill.
//
//   node bench/rst-kill.js SOS_SERVER [ROUNDS=8] [--outage]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const readline = require("readline");
const { spawn, spawnSync } = require("child_process");

const args = process.argv.slice(2);
const outage = args.includes("--outage");
const [serverBin, roundsArg] = args.filter((a) => a !== "--outage");
const rounds = Number(roundsArg || 8);
const root = path.join(__dirname, "..");
const rules = { bets: [100, 500, 1000], startCoins: 5000, rake: 0.1, turnSeconds: 30, leadInSeconds: 0.2, robotWaitSeconds: 600 };

function start(data, config) {
  const child = spawn(serverBin, ["--port", "0", "--data", data, "--admin-port", "0", "--config", config],
    { stdio: ["ignore", "pipe", "ignore"] });
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const port = text.match(/listening on \S*:(\d+)/);
      const adminPort = text.match(/admin on \S*:(\d+)/);
      if (port && adminPort && !child.port) {
        child.port = Number(port[1]);
        child.adminPort = Number(adminPort[1]);
        resolve(child);
      }
    });
    child.on("exit", () => reject(new Error("sos-server exited before listening")));
  });
}

// Holds the database's write lock (the sqlite3 shell in a transaction) once the promise settles,
// until release().
function lockStore(db) {
  const shell = spawn("sqlite3", [db], { stdio: ["pipe", "pipe", "inherit"] });
  shell.stdin.write(".timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
  const release = () => new Promise((resolve) => { shell.on("exit", resolve); shell.stdin.end("ROLLBACK;\n.quit\n"); });
  return new Promise((resolve) => {
    shell.stdout.on("data", (chunk) => { if (String(chunk).includes("locked")) resolve({ release }); });
  });
}

async function round(i) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "sos-rst-kill-"));
  const config = path.join(data, "config.json");
  fs.writeFileSync(config, JSON.stringify({ rooms: rules.bets, startCoins: rules.startCoins, rakePercent: 10,
    turnSeconds: rules.turnSeconds, leadInSeconds: rules.leadInSeconds, robotWaitSeconds: rules.robotWaitSeconds }));
  const server = await start(data, config);
  const env = { url: `http://127.0.0.1:${server.port}/`, adminPort: server.adminPort, data, serverBin, rules };
  const play = spawn("node", [path.join(root, "tests", "peers", "contract", "rstkill.js"), JSON.stringify(env), "win",
    ...(outage ? ["hold"] : [])], { stdio: ["pipe", "pipe", "inherit"] });
  let lock = null;
  let told = null;
  const died = new Promise((resolve) => server.once("exit", resolve));
  for await (const line of readline.createInterface({ input: play.stdout })) {
    const report = JSON.parse(line);
    if (report.moved) {
      lock = await lockStore(path.join(data, "sos.db"));
      play.stdin.end();
    } else if (report.rst) {
      server.kill("SIGKILL");
      told = report.rst;
      break;
    }
  }
  play.kill();
  await died;
  if (lock) await lock.release();
  if (!told) throw new Error(`round ${i}: no "RST" reached the winner`);
  const again = await start(data, config);
  const shown = spawnSync(serverBin, ["admin", "--data", data, "--admin-port", String(again.adminPort), "user", told.winner],
    { encoding: "utf8" });
  again.kill("SIGTERM");
  await new Promise((resolve) => again.once("exit", resolve));
  const coins = JSON.parse(shown.stdout).user.coins;
  fs.rmSync(data, { recursive: true, force: true });
  return coins === rules.startCoins - told.bet + told.wincoins;
}

(async () => {
  let kept = 0;
  for (let i = 0; i < rounds; i++) if (await round(i)) kept += 1;
  console.log(`rst-kill${outage ? " (store outage)" : ""}: ${kept} of ${rounds} winners kept the win they read in "RST" after a kill -9 at that instant`);
  process.exit(kept === rounds ? 0 : 1);
})().catch((err) => {
  console.error(String(err && err.stack ? err.stack : err));
  process.exit(2);
});
