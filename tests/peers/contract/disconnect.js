// A player's socket goes away during a match: the one still connected wins with "disconnect". Gone
// before both players moved, the match is void: a draw for the one left, both bets back.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf } = t;

t.run(async () => {
  const bet = t.rules.bets[2];
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  const { tos } = await t.startPair(a, b, bet);
  // Both play a move first, so the match counts.
  await t.bothMove([a, b], [a.id, b.id], tos);
  a.close();
  const rst = await b.nextOf(["UC", "TST", "TSTO"]);
  checkEqual("the player still connected gets \"RST\"", rst.en, "RST");
  t.checkRst(b, rst, { winnerId: b.id, loserId: a.id, type: "disconnect", bet });
  const paid = t.rules.startCoins - bet + t.winCoins(bet);
  check("the winner is told the new balance by \"UC\"", !!(await b.next((m) => m.en === "UC" && intOf(m.data && m.data.coins) === paid)));
  checkEqual("the winner's balance", await t.balanceOf(b), paid);

  // The leaver comes back on the same device: the bet is lost, the record counts the loss.
  const again = new t.Client("Alice");
  again.sno = a.sno;
  await again.connect();
  const record = await again.signIn("SP", { un: "Alice" });
  checkEqual("the one who dropped is the same user on return", again.id, a.id);
  checkEqual("the dropped player's bet is lost", intOf(record.coins), t.rules.startCoins - bet);
  again.send("DUP", { UserId: a.id });
  const r = (await again.next("DUPR")).data.userInfo.result;
  checkEqual("the dropped player's record counts a loss", [intOf(r.win), intOf(r.lose)], [0, 1]);

  // Gone during the lead-in, before the first turn: the one left is still told the result (a
  // void, told as a draw), or the screen would wait for a turn forever.
  const c = await t.signedIn("Carol");
  const e = await t.signedIn("Erin");
  await t.enterRoom(c, bet);
  await t.enterRoom(e, bet);
  await c.next("PD", 8000);
  await e.next("PD", 8000);
  c.close();
  const early = await e.next("RST", (t.rules.leadInSeconds + t.rules.turnSeconds + 4) * 1000);
  t.checkVoidRst(e, early);
  checkEqual("the one left after a void gets the bet back", await t.balanceOf(e), t.rules.startCoins);
  checkEqual("no turn starts after the lead-in of a match already over", e.inbox.filter((m) => m.en === "TST" && e.inbox.indexOf(m) > e.inbox.indexOf(early)).length, 0);

  // Gone while waiting in the queue: nobody is paired with the one who left.
  const f = await t.signedIn("Frank");
  const g = await t.signedIn("Gina");
  await t.enterRoom(f, bet);
  f.close();
  await t.enterRoom(g, bet);
  const robot = await t.matchStart(g, { bet, coinsBefore: t.rules.startCoins, robot: true, timeoutMs: (t.rules.robotWaitSeconds + 8) * 1000 });
  check("a player gone from the queue is not paired", robot.opponentId !== f.id, robot.opponentId);
  g.send("BL", [""]);
  await g.barrier();
  await t.checkLedger("after a disconnect");
});
