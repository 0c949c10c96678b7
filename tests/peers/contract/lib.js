// What every contract scenario shares: the official socket.io-client as the game's client would
// use it, the checks that a reply is readable by the game's strict record mapping, a small SOS
// board to know what each move must score, and the admin and ad-network calls.
//
// A scenario is run as `node SCRIPT ENV_JSON`, where ENV_JSON names the server under test:
//   {"url":"http://127.0.0.1:PORT/", "adminPort":N, "data":DIR, "serverBin":PATH, "adsim":PATH,
//    "adSecret":TEXT, "rules":{"bets":[…],"turnSeconds":…,"leadInSeconds":…,"startCoins":…,…}}
// It writes one JSON line per check: {"check":NAME,"ok":BOOL,"detail":…}, plus {"note":…} lines
// with figures and {"secret":…} lines naming credentials it handed to the server (which the
// server's log must never hold), and exits 0 only when every check held.
"use strict";

const { io } = require("socket.io-client");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { spawn } = require("child_process");
const { sign } = require("../../../tools/adsim/adsim.js");

const env = JSON.parse(process.argv[2] || "{}");
// A server on its defaults makes its ad secret at first start, in its data folder.
if (!env.adSecret && env.data && fs.existsSync(path.join(env.data, "ad.secret"))) {
  env.adSecret = fs.readFileSync(path.join(env.data, "ad.secret"), "utf8").trim();
  env.adSecretInData = true;
  process.stdout.write(JSON.stringify({ secret: env.adSecret }) + "\n");
}
const rules = Object.assign(
  { bets: [100, 500, 1000], turnSeconds: 1, leadInSeconds: 0.5, startCoins: 5000, rake: 0.1, robotWaitSeconds: 0.5 },
  env.rules || {},
);

// ---- reporting --------------------------------------------------------------------------------

let failures = 0;
const clients = [];

function out(object) {
  process.stdout.write(JSON.stringify(object) + "\n");
}

// Once the server is being stopped on purpose, what fails afterwards is no finding.
let silenced = false;

function silence() {
  silenced = true;
}

function check(name, ok, detail) {
  if (silenced) return !!ok;
  out({ check: name, ok: !!ok, detail: detail === undefined ? null : detail });
  if (!ok) failures += 1;
  return !!ok;
}

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

function checkEqual(name, got, expected) {
  return check(name, same(got, expected), { got, expected });
}

function note(text, value) {
  out({ note: text, value });
}

// A credential handed to the server, which its log must never hold.
function secret(value) {
  out({ secret: String(value) });
}

// Stops the scenario at once with a failed check (a reply that never came, a broken step).
class Abort extends Error {}

function abort(name, detail) {
  check(name, false, detail);
  throw new Abort(name);
}

// Runs a scenario under a deadline and exits with its verdict.
function run(scenario, deadlineMs = 50000) {
  const timer = setTimeout(() => {
    check("scenario finished before its deadline", false, { deadlineMs, pending: pendingWaits() });
    finish();
  }, deadlineMs);
  Promise.resolve()
    .then(scenario)
    .catch((err) => {
      if (!(err instanceof Abort)) check("scenario ran without an exception", false, String(err && err.stack ? err.stack : err));
    })
    .finally(() => {
      clearTimeout(timer);
      finish();
    });
}

function finish() {
  for (const c of clients) c.close();
  process.exit(failures === 0 ? 0 : 1);
}

// ---- what the game's client can read ------------------------------------------------------------

// The record types of the strict mapping: key -> kind. Any other key fails the whole message.
const kPlayerInfo = { _id: "text", un: "text", pp: "text", socketid: "text", is_robot: "bool", coins: "int", btc: "int", mv: "text", soscnt: "int", tut: "int" };
const kRInfo = { _id: "text", un: "text", pp: "text", soscnt: "text" };
const kUserInfo = { _id: "text", un: "text", pp: "text", coins: "int" };
const kResult = { win: "text", lose: "text", tie: "text" };

// The text form the client reads every value through; null for what it cannot read as text.
function textOf(value) {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  if (typeof value === "boolean") return value ? "True" : "False";
  return null;
}

function readsAsInt(value) {
  if (typeof value === "number") return Number.isFinite(value) && Math.abs(value) <= 2147483647;
  const t = textOf(value);
  return t !== null && /^[+-]?\d+$/.test(t.trim()) && Math.abs(Number(t)) <= 2147483647;
}

function intOf(value) {
  return readsAsInt(value) ? Math.round(Number(textOf(value))) : NaN;
}

function readsAsBool(value) {
  if (typeof value === "boolean" || typeof value === "number") return true;
  const t = textOf(value);
  return t !== null && /^(true|false)$/i.test(t);
}

function boolOf(value) {
  if (typeof value === "boolean") return value;
  if (typeof value === "number") return value !== 0;
  return /^true$/i.test(textOf(value) || "");
}

function readsAs(kind, value) {
  if (kind === "text") return value === null || textOf(value) !== null;
  if (kind === "int") return readsAsInt(value);
  if (kind === "bool") return readsAsBool(value);
  if (kind === "object") return value !== null && typeof value === "object" && !Array.isArray(value);
  if (kind === "array") return Array.isArray(value);
  throw new Error(`unknown kind ${kind}`);
}

// A record the client maps strictly: exactly these keys (a subset is readable, an extra one is
// not), each readable as its kind. With `all`, every key must be there too.
function checkRecord(name, value, record, all = true) {
  if (!check(`${name} is an object`, readsAs("object", value), value)) return false;
  const extra = Object.keys(value).filter((k) => !(k in record));
  const missing = all ? Object.keys(record).filter((k) => !(k in value)) : [];
  const unreadable = Object.keys(value).filter((k) => k in record && !readsAs(record[k], value[k]));
  return check(`${name} carries exactly ${Object.keys(record).join(",")}`, !extra.length && !missing.length && !unreadable.length, { value, extra, missing, unreadable });
}

// A payload the client reads key by key: these keys present and readable; others are ignored.
function checkFields(name, value, fields) {
  if (!check(`${name} is an object`, readsAs("object", value), value)) return false;
  const missing = Object.keys(fields).filter((k) => !(k in value));
  const unreadable = Object.keys(fields).filter((k) => k in value && !readsAs(fields[k], value[k]));
  return check(`${name} carries ${Object.keys(fields).join(",")}`, !missing.length && !unreadable.length, { value, missing, unreadable });
}

// The JSON types the payloads are given in, as sent: "string", "integer", "number", "boolean",
// "array", "object"; for an array, `["integer"]` means an array of integers. Stricter than what
// the client can read, which also takes numbers as text.
function jsonType(value) {
  if (Array.isArray(value)) return "array";
  if (value === null) return "null";
  if (typeof value === "number") return Number.isInteger(value) ? "integer" : "number";
  return typeof value;
}

function hasJsonType(value, type) {
  if (Array.isArray(type)) return Array.isArray(value) && value.every((v) => hasJsonType(v, type[0]));
  const actual = jsonType(value);
  return actual === type || (type === "number" && actual === "integer");
}

function checkJsonTypes(name, value, types) {
  const wrong = Object.keys(types).filter((k) => value && k in value && !hasJsonType(value[k], types[k]));
  return check(`${name} sends ${Object.entries(types).map(([k, v]) => `${k}:${JSON.stringify(v)}`).join(",")}`, !wrong.length,
    { wrong: Object.fromEntries(wrong.map((k) => [k, value[k]])) });
}

function checkVideo(name, video) {
  return checkFields(`${name} video`, video, { videocnt: "int", vcoins: "text", nextvideo: "text" }) &&
    check(`${name} video nextvideo is a number of seconds`, /^\d+(\.\d+)?$/.test(textOf(video.nextvideo) || ""), video);
}

// ---- the client ---------------------------------------------------------------------------------

const waits = new Set();

function pendingWaits() {
  return [...waits].map((w) => w.what);
}

let guestCount = 0;

// One game client: a socket.io-client socket on the root namespace, every "res" kept in arrival
// order. `next` hands out messages one by one; nothing is ever lost between two waits.
class Client {
  constructor(name) {
    this.name = name;
    this.inbox = [];
    this.cursor = 0; // messages before it are taken or skipped
    this.listeners = [];
    this.disconnected = null;
    this.sno = `contract-${process.pid}-${Date.now()}-${++guestCount}`;
    clients.push(this);
  }

  connect(timeoutMs = 5000) {
    this.socket = io(env.url, { transports: ["websocket"], reconnection: false, forceNew: true, timeout: timeoutMs });
    this.socket.on("res", (...args) => {
      const first = args[0];
      const message = { en: first && first.en, data: first && first.data, first, argc: args.length, at: Date.now(), taken: false };
      this.inbox.push(message);
      for (const l of [...this.listeners]) l();
    });
    this.socket.on("disconnect", (reason) => {
      this.disconnected = reason;
      for (const l of [...this.listeners]) l();
    });
    return new Promise((resolve) => {
      const timer = setTimeout(() => abort(`${this.name} connects`, "no connect within the deadline"), timeoutMs);
      this.socket.once("connect", () => {
        clearTimeout(timer);
        resolve(this);
      });
      this.socket.once("connect_error", (err) => {
        clearTimeout(timer);
        abort(`${this.name} connects`, err.message);
      });
    });
  }

  close() {
    if (this.socket) this.socket.disconnect();
  }

  // As the game sends it: event "req", one argument, the compact JSON text of {"en","data"}.
  send(en, data) {
    this.socket.emit("req", JSON.stringify({ en, data }));
  }

  sendRaw(...args) {
    this.socket.emit("req", ...args);
  }

  // Waits for the first untaken message matching `match` (an event name or a predicate); a
  // failed check and the end of the scenario when none comes in time.
  next(match, timeoutMs = 5000) {
    return this.wait(match, timeoutMs, true);
  }

  // The same, for a message that may not come: null when none came in time or the socket closed.
  maybeNext(match, timeoutMs) {
    return this.wait(match, timeoutMs, false);
  }

  wait(match, timeoutMs, required) {
    const test = typeof match === "function" ? match : (m) => m.en === match;
    const what = `${this.name} waits for ${typeof match === "function" ? "a message" : match}`;
    return new Promise((resolve, reject) => {
      const wait = { what };
      const look = () => {
        const m = this.inbox.find((x) => !x.taken && test(x));
        if (!m && !required && this.disconnected) {
          done();
          resolve(null);
          return true;
        }
        if (!m) return false;
        m.taken = true;
        done();
        resolve(m);
        return true;
      };
      const timer = setTimeout(() => {
        done();
        if (!required) return resolve(null);
        check(what, false, { timeoutMs, untaken: this.untaken().map((x) => x.en), disconnected: this.disconnected });
        reject(new Abort(what));
      }, timeoutMs);
      const done = () => {
        clearTimeout(timer);
        waits.delete(wait);
        this.listeners = this.listeners.filter((l) => l !== look);
      };
      waits.add(wait);
      this.listeners.push(look);
      look();
    });
  }

  // The next untaken message of any kind except those in `ignore`.
  nextOf(ignore, timeoutMs = 5000) {
    return this.next((m) => !ignore.includes(m.en), timeoutMs);
  }

  untaken() {
    return this.inbox.filter((m) => !m.taken);
  }

  // Takes and returns every untaken message that arrived before `message`.
  takeBefore(message) {
    const before = this.inbox.slice(0, this.inbox.indexOf(message)).filter((m) => !m.taken);
    for (const m of before) m.taken = true;
    return before;
  }

  // Sends a request that is always answered ("LB" once signed in) and returns what else came
  // first: the server handles one socket's requests in order, so anything an earlier request
  // caused at once is in the list.
  async barrier(timeoutMs = 5000) {
    this.send("LB", [""]);
    const lbr = await this.next("LBR", timeoutMs);
    return this.takeBefore(lbr);
  }

  // Sends a guest sign-in form ("SP" or "OM") and returns the user record.
  async signIn(kind = "SP", form = {}) {
    const f = Object.assign({ ult: "Guest", sno: this.sno, det: "Linux", device: "contract", un: this.name, pp: "7" }, form);
    this.send(kind, f);
    const reply = await this.next(`${kind}R`);
    this.record = reply.data;
    this.id = textOf(reply.data && reply.data.UserId);
    return reply.data;
  }

  // Waits until the server has closed this socket.
  async waitDisconnected(timeoutMs = 5000) {
    if (this.disconnected) return this.disconnected;
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve(null), timeoutMs);
      const look = () => {
        if (!this.disconnected) return;
        clearTimeout(timer);
        this.listeners = this.listeners.filter((l) => l !== look);
        resolve(this.disconnected);
      };
      this.listeners.push(look);
    });
  }
}

async function signedIn(name, form) {
  const c = new Client(name);
  await c.connect();
  await c.signIn("SP", form);
  return c;
}

// ---- the board ----------------------------------------------------------------------------------

const kSize = 7;
const kDirections = [[1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [-1, -1], [1, -1], [-1, 1]];

// A 7 × 7 SOS board: what a letter at a cell completes. A line is reported by its O cell and its
// axis; the sign of the direction does not change the line that is drawn.
class Board {
  constructor() {
    this.cells = new Map();
  }
  key(x, y) {
    return `${x},${y}`;
  }
  inside(x, y) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize;
  }
  at(x, y) {
    return this.inside(x, y) ? this.cells.get(this.key(x, y)) : undefined;
  }
  empty() {
    const list = [];
    for (let y = 0; y < kSize; y++) for (let x = 0; x < kSize; x++) if (!this.cells.has(this.key(x, y))) list.push([x, y]);
    return list;
  }
  full() {
    return this.cells.size === kSize * kSize;
  }
  // The lines the letter would complete, as sorted "ox,oy:axis" texts.
  linesFor(x, y, letter) {
    const lines = [];
    if (letter === "S") {
      for (const [dx, dy] of kDirections)
        if (this.at(x + dx, y + dy) === "O" && this.at(x + 2 * dx, y + 2 * dy) === "S") lines.push(lineKey([x + dx, y + dy], [dx, dy]));
    } else {
      for (const [dx, dy] of kDirections.filter((d, i) => i % 2 === 0))
        if (this.at(x + dx, y + dy) === "S" && this.at(x - dx, y - dy) === "S") lines.push(lineKey([x, y], [dx, dy]));
    }
    return lines.sort();
  }
  place(x, y, letter) {
    this.cells.set(this.key(x, y), letter);
  }
}

function lineKey(o, d) {
  const [dx, dy] = d[0] < 0 || (d[0] === 0 && d[1] < 0) ? [-d[0], -d[1]] : d;
  return `${o[0]},${o[1]}:${dx},${dy}`;
}

// The lines a "SOSDict" reports, in the same form; null when it is not readable.
function reportedLines(sosDict) {
  if (!Array.isArray(sosDict)) return null;
  const lines = [];
  for (const entry of sosDict) {
    if (!entry || !Array.isArray(entry.sosDir) || !Array.isArray(entry.oCellcubeindex)) return null;
    const d = entry.sosDir.map(intOf);
    const o = entry.oCellcubeindex.map(intOf);
    if (d.length !== 2 || o.length !== 2 || d.some(Number.isNaN) || o.some(Number.isNaN)) return null;
    lines.push(lineKey(o, d));
  }
  return lines.sort();
}

// ---- rooms and matches --------------------------------------------------------------------------

// "BTC" then, on "BTCR", "WR" as the lobby sends them.
async function enterRoom(client, bet) {
  client.send("BTC", { coins: String(bet) });
  const answer = await client.next((m) => m.en === "BTCR" || m.en === "OUC");
  if (!check(`${client.name} BTC ${bet} is accepted`, answer.en === "BTCR", answer.en)) throw new Abort("BTC refused");
  client.send("WR", { coins: bet, boardSize: "[7,7]" });
  await client.next("WRR");
}

// Waits for the match start on one client and checks it: "UC" with the escrowed balance before
// "PD", "PD" with the two players, "GST", then "GSTO" right before the first "TST", not before the
// lead-in. Returns {pd, opponentId, tos, firstTst}.
async function matchStart(client, { bet, coinsBefore, opponentId, robot = false, timeoutMs = 8000 }) {
  const pd = await client.next("PD", timeoutMs);
  const early = client.takeBefore(pd);
  const uc = early.filter((m) => m.en === "UC");
  check(`${client.name} gets "UC" with the bet in escrow before "PD"`, uc.length > 0 && intOf(uc[uc.length - 1].data && uc[uc.length - 1].data.coins) === coinsBefore - bet,
    { uc: uc.map((m) => m.data), expected: coinsBefore - bet });
  const d = pd.data || {};
  checkFields(`${client.name} "PD"`, d, { userInfo: "object", compInfo: "object", tos: "text", boardsize: "int" });
  checkJsonTypes(`${client.name} "PD"`, d, { tos: "string", boardsize: "integer" });
  checkRecord(`${client.name} "PD" userInfo`, d.userInfo, kPlayerInfo);
  checkRecord(`${client.name} "PD" compInfo`, d.compInfo, kPlayerInfo);
  checkEqual(`${client.name} "PD" boardsize is 7`, intOf(d.boardsize), 7);
  const ids = [textOf(d.userInfo && d.userInfo._id), textOf(d.compInfo && d.compInfo._id)];
  check(`${client.name} "PD" names the user among its two players`, ids.includes(client.id), { ids, me: client.id });
  const opponent = ids[0] === client.id ? d.compInfo : d.userInfo;
  const oppId = ids[0] === client.id ? ids[1] : ids[0];
  if (opponentId !== undefined) checkEqual(`${client.name} "PD" names the opponent`, oppId, opponentId);
  check(`${client.name} "PD" tos is one of the two players`, ids.includes(textOf(d.tos)), { tos: d.tos, ids });
  if (opponent) {
    checkEqual(`${client.name} "PD" opponent is_robot`, boolOf(opponent.is_robot), robot);
    if (robot) {
      check(`${client.name} robot has a name`, (textOf(opponent.un) || "").trim().length > 0, opponent);
      check(`${client.name} robot has an avatar 1-30`, /^([1-9]|[12]\d|30)$/.test(textOf(opponent.pp) || ""), opponent);
    }
  }
  const gst = await client.next("GST");
  checkEqual(`${client.name} nothing between "PD" and "GST"`, client.takeBefore(gst).map((m) => m.en), []);
  checkFields(`${client.name} "GST"`, gst.data, { timer: "int" });
  checkJsonTypes(`${client.name} "GST"`, gst.data, { timer: "integer" });
  const gsto = await client.next("GSTO", timeoutMs);
  const tst = await client.next("TST", timeoutMs);
  checkEqual(`${client.name} "GSTO" comes right before the first "TST"`, client.inbox.indexOf(tst) - client.inbox.indexOf(gsto), 1);
  check(`${client.name} first "TST" waits for the lead-in`, waited(gst, tst, rules.leadInSeconds),
    { waitedMs: tst.at - gst.at, leadInSeconds: rules.leadInSeconds });
  checkTst(client, tst, textOf(d.tos));
  return { pd: d, opponentId: oppId, tos: textOf(d.tos), firstTst: tst };
}

function checkTst(client, tst, tos) {
  checkFields(`${client.name} "TST"`, tst.data, { tos: "text", timer: "text" });
  checkJsonTypes(`${client.name} "TST"`, tst.data, { tos: "string", timer: "number" });
  if (tos !== undefined) checkEqual(`${client.name} "TST" names the mover`, textOf(tst.data && tst.data.tos), tos);
  check(`${client.name} "TST" timer is the turn length`, Math.abs(Number(textOf(tst.data && tst.data.timer)) - rules.turnSeconds) < 1e-6,
    { timer: tst.data && tst.data.timer, turnSeconds: rules.turnSeconds });
}

// Two signed-in clients enter the same room one after the other and are paired with each other.
// Returns what each saw at the start, and the first mover's id.
async function startPair(a, b, bet, coins = rules.startCoins) {
  await enterRoom(a, bet);
  await enterRoom(b, bet);
  const sa = await matchStart(a, { bet, coinsBefore: coins, opponentId: b.id });
  const sb = await matchStart(b, { bet, coinsBefore: coins, opponentId: a.id });
  checkEqual("both players are told the same first mover", sa.tos, sb.tos);
  return { sa, sb, tos: sa.tos };
}

// Checks one "MOUR" against the move and the board before it; returns the lines it scored.
function checkMour(client, mour, move, board, moverId, moverTotal) {
  const d = mour.data || {};
  checkRecord(`${client.name} "MOUR"`, d, { cellIndex: "array", cellType: "text", issosoccure: "bool", SOSDict: "array", soscnt: "int", tos: "text" });
  checkJsonTypes(`${client.name} "MOUR"`, d, { cellIndex: ["integer"], cellType: "string", issosoccure: "boolean", SOSDict: ["object"], soscnt: "integer", tos: "string" });
  for (const line of Array.isArray(d.SOSDict) ? d.SOSDict : [])
    checkJsonTypes(`${client.name} "MOUR" SOSDict entry`, line, { sosDir: ["integer"], oCellcubeindex: ["integer"] });
  checkEqual(`${client.name} "MOUR" cellIndex`, Array.isArray(d.cellIndex) ? d.cellIndex.map(intOf) : d.cellIndex, [move.x, move.y]);
  checkEqual(`${client.name} "MOUR" cellType`, d.cellType, move.letter);
  const expected = board.linesFor(move.x, move.y, move.letter);
  checkEqual(`${client.name} "MOUR" SOSDict holds the lines the move made`, reportedLines(d.SOSDict), expected);
  checkEqual(`${client.name} "MOUR" issosoccure`, boolOf(d.issosoccure), expected.length > 0);
  checkEqual(`${client.name} "MOUR" tos is the mover`, textOf(d.tos), moverId);
  checkEqual(`${client.name} "MOUR" soscnt is the mover's total`, intOf(d.soscnt), moverTotal + expected.length);
  return expected.length;
}

// Move choices. `greedy`: the move with the most lines, else `fill` in the first empty cell.
function scoringMove(board) {
  let best = null;
  for (const [x, y] of board.empty())
    for (const letter of ["S", "O"]) {
      const n = board.linesFor(x, y, letter).length;
      if (n && (!best || n > best.n)) best = { x, y, letter, n };
    }
  return best;
}

const strategies = {
  greedy: (fill) => (board) => scoringMove(board) || { x: board.empty()[0][0], y: board.empty()[0][1], letter: fill },
  first: (letter) => (board) => ({ x: board.empty()[0][0], y: board.empty()[0][1], letter }),
};

// Plays a match from its first "TST" (already taken by every client) and checks it move by move
// on every client: the mover's "MOU" is answered by one "MOUR" to each, before the next "TST",
// which names the same player after a scoring move and the other one otherwise. `choose` maps a
// player id to its move choice; a player without one is a robot, whose moves are read from the
// "MOUR"s. Stops at a full board, or after `maxMoves`. Returns {board, scores, moves, last}.
async function playOut(clients, ids, firstMover, choose, { maxMoves = 49, moveTimeoutMs = 8000, beforeMove = null } = {}) {
  const board = new Board();
  const scores = { [ids[0]]: 0, [ids[1]]: 0 };
  let mover = firstMover;
  let moves = 0;
  let broken = false;
  while (!board.full() && moves < maxMoves && !broken) {
    const label = `move ${moves + 1}`;
    let move = null;
    const human = clients.find((c) => c.id === mover && choose[mover]);
    if (beforeMove) await beforeMove(moves + 1, mover, board);
    if (human) {
      move = choose[mover](board);
      human.send("MOU", { cellIndex: `[${move.x},${move.y}]`, cellType: move.letter });
    }
    let made = 0;
    for (const c of clients) {
      const mour = await c.nextOf(["UC"], moveTimeoutMs);
      if (!checkEqual(`${c.name} ${label}: the next message is "MOUR"`, mour.en, "MOUR")) {
        broken = true;
        break;
      }
      if (!move) {
        const cell = Array.isArray(mour.data.cellIndex) ? mour.data.cellIndex.map(intOf) : [];
        move = { x: cell[0], y: cell[1], letter: mour.data.cellType };
        check(`${label}: the robot writes S or O into an empty cell`, board.inside(move.x, move.y) && board.at(move.x, move.y) === undefined && ["S", "O"].includes(move.letter), move);
      }
      made = checkMour(c, mour, move, board, mover, scores[mover]);
    }
    if (broken) break;
    board.place(move.x, move.y, move.letter);
    scores[mover] += made;
    moves += 1;
    if (board.full()) break;
    const nextMover = made ? mover : ids.find((id) => id !== mover);
    for (const c of clients) {
      const tst = await c.nextOf(["UC"], moveTimeoutMs);
      if (!checkEqual(`${c.name} ${label}: "TST" follows the "MOUR"`, tst.en, "TST")) {
        broken = true;
        break;
      }
      checkTst(c, tst, nextMover);
    }
    mover = nextMover;
  }
  return { board, scores, moves, broken };
}

// Each player makes one move that scores nothing (an O), so that the match counts: a match that
// ends before both players have moved is void. Returns once the first mover's next turn began.
function bothMove(clients, ids, firstMover) {
  const choose = {};
  for (const c of clients) choose[c.id] = strategies.first("O");
  return playOut(clients, ids, firstMover, choose, { maxMoves: 2 });
}

// Checks the "RST" of a match that ended before both players moved: told as a draw (nothing won,
// nothing lost), and both bets are back.
function checkVoidRst(client, rst) {
  const d = rst.data || {};
  checkEqual(`${client.name} "RST" of an unplayed match is a draw`, [textOf(d.type), intOf(d.wincoins)], ["tie", 0]);
  for (const side of ["win", "lose"]) if (side in d) checkRecord(`${client.name} "RST" ${side}`, d[side], kRInfo);
  return d;
}

// Whether the time between two messages, as seen here, shows that the server waited `seconds`.
// Timers never fire early, but the two arrivals can be seen closer together than they were sent
// when this process was busy; a busy moment of this size is allowed for.
const kArrivalSlackMs = 150;

function waited(first, second, seconds) {
  return second.at - first.at >= seconds * 1000 - kArrivalSlackMs;
}

// The winner's gain: the pot less the rake.
function winCoins(bet) {
  return Math.round(2 * bet * (1 - rules.rake));
}

// Checks an "RST": "win"/"lose" entries of the two players (by id), "wincoins", "type".
function checkRst(client, rst, { winnerId, loserId, type, bet, scores }) {
  const d = rst.data || {};
  checkFields(`${client.name} "RST"`, d, type === "tie" ? { type: "text" } : { win: "object", lose: "object", wincoins: "int", type: "text" });
  checkJsonTypes(`${client.name} "RST"`, d, { wincoins: "integer", type: "string" });
  for (const side of ["win", "lose"]) if (side in d) checkRecord(`${client.name} "RST" ${side}`, d[side], kRInfo);
  if (type === "win") check(`${client.name} "RST" type is a plain win`, !["tie", "disconnect", "time_out"].includes(textOf(d.type)), d.type);
  else checkEqual(`${client.name} "RST" type`, textOf(d.type), type);
  if (type !== "tie") {
    checkEqual(`${client.name} "RST" win is the winner`, textOf(d.win && d.win._id), winnerId);
    checkEqual(`${client.name} "RST" lose is the loser`, textOf(d.lose && d.lose._id), loserId);
    checkEqual(`${client.name} "RST" wincoins is the pot less the rake`, intOf(d.wincoins), winCoins(bet));
  }
  if (scores && type !== "tie") {
    checkEqual(`${client.name} "RST" win soscnt`, intOf(d.win && d.win.soscnt), scores[winnerId]);
    checkEqual(`${client.name} "RST" lose soscnt`, intOf(d.lose && d.lose.soscnt), scores[loserId]);
  }
  return d;
}

// The balance the server reports now: a fresh sign-in on the same device.
async function balanceOf(client) {
  const record = await client.signIn("SP", { un: client.name });
  return intOf(record.coins);
}

// ---- admin and ad network -----------------------------------------------------------------------

function httpGet(url, headers = {}) {
  return new Promise((resolve) => {
    const req = http.get(url, { headers, timeout: 5000 }, (res) => {
      let body = "";
      res.setEncoding("utf8");
      res.on("data", (chunk) => (body += chunk));
      res.on("end", () => resolve({ status: res.statusCode, body, headers: res.headers }));
    });
    req.on("timeout", () => req.destroy(new Error("timeout")));
    req.on("error", (err) => resolve({ status: 0, body: "", error: err.message }));
  });
}

// Runs a program to its end; {code, stdout, stderr}.
function runProgram(argv, timeoutMs = 10000) {
  return new Promise((resolve) => {
    const child = spawn(argv[0], argv.slice(1), { stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (c) => (stdout += c));
    child.stderr.on("data", (c) => (stderr += c));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.on("error", (err) => {
      clearTimeout(timer);
      resolve({ code: -1, stdout, stderr: String(err) });
    });
    child.on("close", (code) => {
      clearTimeout(timer);
      resolve({ code, stdout, stderr });
    });
  });
}

// `sos-server admin …` against the server under test.
function admin(...args) {
  return runProgram([env.serverBin, "admin", "--data", env.data, "--admin-port", String(env.adminPort), ...args]);
}

// `sos-server admin check`: every balance equals the sum of its ledger rows.
async function checkLedger(when) {
  const r = await admin("check");
  return check(`the ledger checks out ${when}`, r.code === 0, { code: r.code, stdout: r.stdout.slice(0, 400), stderr: r.stderr.slice(0, 400) });
}

// The ad network's callback for a watched video, signed by the simulator.
async function adCallback(user, event, extra = []) {
  secret(sign(env.adSecret, user, event));
  const r = await runProgram(["node", env.adsim || path.join(__dirname, "..", "..", "..", "tools", "adsim", "adsim.js"),
    "--url", env.url, ...(env.adSecretInData ? ["--data", env.data] : ["--secret", env.adSecret]), "--user", user, "--event", event, ...extra]);
  const status = Number((r.stdout.match(/^status (\d+)/m) || [])[1] || 0);
  return { status, stdout: r.stdout, stderr: r.stderr, code: r.code };
}

module.exports = {
  env, rules, check, checkEqual, note, secret, silence, abort, Abort, run, same,
  kPlayerInfo, kRInfo, kUserInfo, kResult, textOf, intOf, boolOf, readsAs, checkRecord, checkFields, checkJsonTypes, checkVideo,
  Client, signedIn, Board, reportedLines, strategies, playOut, bothMove, checkVoidRst, enterRoom, matchStart, startPair, checkTst, checkMour, checkRst, winCoins, waited, balanceOf,
  httpGet, runProgram, admin, checkLedger, adCallback,
};
