// The client side of the crash test, in two phases around a kill -9 of the server:
//   node crash.js ENV_JSON setup    starts live matches, prints {"ready":{"users":[…]}}, and
//                                   holds its sockets until its stdin ends;
//   node crash.js ENV_JSON verify USERS_JSON
//                                   signs every user in again on its device: the escrow of the
//                                   matches that died is back, and new matches start.
"use strict";

const t = require("./lib");
const { checkEqual, intOf } = t;

const phase = process.argv[3];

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
  process.stdout.write(JSON.stringify({ ready: { users: players.map((p) => ({ name: p.name, sno: p.sno, id: p.id })) } }) + "\n");
  await new Promise((resolve) => {
    process.stdin.on("end", resolve);
    process.stdin.resume();
  });
}

async function verify() {
  const users = JSON.parse(process.argv[4]);
  const back = [];
  for (const u of users) {
    const c = new t.Client(u.name);
    c.sno = u.sno;
    await c.connect();
    const record = await c.signIn("SP", { un: u.name });
    checkEqual(`${u.name} is the same user after the restart`, c.id, u.id);
    checkEqual(`${u.name}'s bet is refunded`, intOf(record.coins), t.rules.startCoins);
    back.push(c);
  }
  // The restarted server plays again: two of them start a new match.
  await t.startPair(back[0], back[1], t.rules.bets[0]);
  back[0].send("BL", [""]);
  checkEqual("the new match is settled", (await back[1].nextOf(["UC", "TST", "TSTO"])).en, "RST");
}

t.run(phase === "setup" ? setup : verify, 60000);
