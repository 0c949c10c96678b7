// The client side of the crash test, in two phases around a stop of the server:
//   node crash.js ENV_JSON setup    starts live matches, prints {"ready":{"users":[…]}}, and
//                                   holds its sockets until its stdin ends;
//   node crash.js ENV_JSON verify USERS_JSON
//                                   signs every user in again on its device: the escrow of the
//                                   matches that died is back, and new matches start;
//   node crash.js ENV_JSON settling plays four matches at once to their ends and prints
//                                   {"ready":{"users":[…],"pairs":[…]}} as soon as the first one
//                                   is settled, the others still playing or being settled;
//   node crash.js ENV_JSON pairs READY_JSON
//                                   each pair's balances are those of its match settled, or
//                                   both refunded: never a bet lost without its payout;
//   node crash.js ENV_JSON crowd    starts kCrowd matches at once (humans paired in one room, a
//                                   robot for anyone left waiting), prints {"ready":{"users":[…]}}
//                                   once every player has its "PD", and holds its sockets;
//   node crash.js ENV_JSON refunded USERS_JSON
//                                   every one of them signs in again to its whole balance.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, textOf } = t;

const phase = process.argv[3];

// What the test hands back to a later phase to sign a player in again as the same device.
function knownUser(p) {
  return { name: p.name, sno: p.sno, id: p.id };
}

async function signInAgain(u) {
  const c = new t.Client(u.name);
  c.sno = u.sno;
  await c.connect();
  return [c, await c.signIn("SP", { un: u.name })];
}

// The phase holds its sockets until the test closes our standard input.
function untilStdinEnds() {
  return new Promise((resolve) => {
    process.stdin.on("end", resolve);
    process.stdin.resume();
  });
}

async function setup() {
  const bet = t.rules.bets[1];
  const players = [];
  for (const name of ["Alice", "Bob", "Carol", "Dave"]) players.push(await t.signedIn(name));
  const [a, b, c, d] = players;
  // Two matches between humans, one of them a few moves in.
  const first = await t.startPair(a, b, bet);
  await t.startPair(c, d, bet);
  const mover = first.tos === a.id ? a : b;
  mover.send("MOU", { cellIndex: "[0,0]", cellType: "S" });
  for (const p of [a, b]) checkEqual(`${p.name}: the move is answered`, (await p.nextOf(["UC"])).en, "MOUR");
  // A robot match as well.
  const e = await t.signedIn("Erin");
  await t.enterRoom(e, bet);
  await t.matchStart(e, { bet, coinsBefore: t.rules.startCoins, robot: true, timeoutMs: (t.rules.robotWaitSeconds + 8) * 1000 });
  players.push(e);
  // A player waiting in the queue.
  const f = await t.signedIn("Frank");
  await t.enterRoom(f, t.rules.bets[2]);
  players.push(f);
  for (const p of players.slice(0, 5)) checkEqual(`${p.name}'s bet is in escrow`, intOf(p.inbox.filter((m) => m.en === "UC").pop().data.coins), t.rules.startCoins - bet);
  process.stdout.write(JSON.stringify({ ready: { users: players.map(knownUser) } }) + "\n");
  await untilStdinEnds();
}

async function verify() {
  const users = JSON.parse(process.argv[4]);
  const back = [];
  for (const u of users) {
    const [c, record] = await signInAgain(u);
    checkEqual(`${u.name} is the same user after the restart`, c.id, u.id);
    checkEqual(`${u.name}'s bet is refunded`, intOf(record.coins), t.rules.startCoins);
    back.push(c);
  }
  // The restarted server plays again: two of them start a new match.
  await t.startPair(back[0], back[1], t.rules.bets[0]);
  back[0].send("BL", [""]);
  checkEqual("the new match is settled", (await back[1].nextOf(["UC", "TST", "TSTO"])).en, "RST");
}

async function settling() {
  const bet = t.rules.bets[0];
  const pairs = [];
  for (let i = 0; i < 4; i++) pairs.push([await t.signedIn(`P${i}a`), await t.signedIn(`P${i}b`)]);
  const report = [];
  let readySent = false;
  const ready = () => {
    if (readySent) return;
    readySent = true;
    const users = pairs.flat().map(knownUser);
    process.stdout.write(JSON.stringify({ ready: { users, pairs: report } }) + "\n");
    t.silence();
  };
  // Paired one pair after the other (a room pairs first come, first served), then all at play.
  const starts = [];
  for (const [x, y] of pairs) starts.push((await t.startPair(x, y, bet)).tos);
  const play = async ([x, y], i) => {
    const entry = { ids: [x.id, y.id], bet, settled: null };
    report.push(entry);
    const tos = starts[i];
    // Pairs play differently, so that they reach their ends at different moments.
    const fills = [["S", "O"], ["O", "S"], ["S", "S"], ["O", "O"]][i];
    const played = await t.playOut([x, y], [x.id, y.id], tos, { [x.id]: t.strategies.greedy(fills[0]), [y.id]: t.strategies.greedy(fills[1]) });
    const rst = await x.nextOf(["UC"]);
    if (rst.en === "RST") {
      entry.settled = textOf(rst.data.type) === "tie" ? "tie" : textOf(rst.data.win && rst.data.win._id);
      entry.scores = played.scores;
      ready();
    }
  };
  await Promise.all(pairs.map((pair, i) => play(pair, i).catch(() => {})));
  ready();
  await untilStdinEnds();
}

async function verifyPairs() {
  const { users, pairs } = JSON.parse(process.argv[4]);
  const balance = {};
  for (const u of users) {
    const [c, record] = await signInAgain(u);
    checkEqual(`${u.name} is the same user after the restart`, c.id, u.id);
    balance[u.id] = intOf(record.coins);
  }
  const start = t.rules.startCoins;
  for (const { ids, bet, settled } of pairs) {
    const [x, y] = ids.map((id) => balance[id]);
    const refunded = x === start && y === start;
    const won = (id) => balance[id] === start - bet + t.winCoins(bet) && balance[ids.find((o) => o !== id)] === start - bet;
    const label = `match ${ids.join(" vs ")}`;
    if (settled === "tie") checkEqual(`${label}, settled as a tie before the stop, stays refunded`, [x, y], [start, start]);
    else if (settled) check(`${label}, settled before the stop, keeps its payout`, won(settled), { balances: [x, y], winner: settled });
    else check(`${label}, cut short, is either settled or refunded`, refunded || won(ids[0]) || won(ids[1]), { balances: [x, y], bet });
  }
  t.note("pairs settled before the stop", pairs.filter((p) => p.settled).length);
}

const kCrowd = 200;
const kBatch = 50;  // sign-ins in flight at once

// Runs `fn` over `items`, at most kBatch at a time.
async function inBatches(items, fn) {
  const out = [];
  for (let i = 0; i < items.length; i += kBatch) out.push(...(await Promise.all(items.slice(i, i + kBatch).map(fn))));
  return out;
}

async function crowd() {
  const bet = t.rules.bets[0];
  const names = Array.from({ length: 2 * kCrowd }, (_, i) => `C${i}`);
  const players = await inBatches(names, (name) => t.signedIn(name));
  await inBatches(players, (p) => t.enterRoom(p, bet));
  const pds = await Promise.all(players.map((p) => p.next("PD", 20000)));
  const robots = pds.filter((pd) => [pd.data.userInfo, pd.data.compInfo].some((i) => t.boolOf(i && i.is_robot))).length;
  t.note("live matches", (players.length - robots) / 2 + robots);
  process.stdout.write(JSON.stringify({ ready: { users: players.map(knownUser) } }) + "\n");
  await untilStdinEnds();
}

async function refunded() {
  const users = JSON.parse(process.argv[4]);
  const wrong = [];
  await inBatches(users, async (u) => {
    const [c, record] = await signInAgain(u);
    if (c.id !== u.id || intOf(record.coins) !== t.rules.startCoins) wrong.push({ name: u.name, id: c.id, coins: record.coins });
    c.close();
  });
  checkEqual(`all ${users.length} players are back with their bets refunded`, wrong, []);
}

const phases = { setup, verify, settling, pairs: verifyPairs, crowd, refunded };
t.run(phases[phase], 60000);
