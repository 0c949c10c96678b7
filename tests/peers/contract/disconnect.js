// A player's socket goes away during a match: the one still connected wins with "disconnect".
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf } = t;

t.run(async () => {
  const bet = t.rules.bets[2];
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  const { tos } = await t.startPair(a, b, bet);
  // One move is played first, so the match is under way.
  const mover = tos === a.id ? a : b;
  mover.send("MOU", { cellIndex: "[3,3]", cellType: "S" });
  for (const c of [a, b]) checkEqual(`${c.name}: the move is answered`, (await c.nextOf(["UC"])).en, "MOUR");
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
  await t.checkLedger("after a disconnect");
});
