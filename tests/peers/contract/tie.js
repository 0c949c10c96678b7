// A match that ends level: every letter an O, so nobody scores. "RST" with "type" "tie" to both,
// and both bets are refunded.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, textOf } = t;

t.run(async () => {
  const bet = t.rules.bets[1];
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  await t.enterRoom(a, bet);
  await t.enterRoom(b, bet);
  const sa = await t.matchStart(a, { bet, coinsBefore: t.rules.startCoins, opponentId: b.id });
  await t.matchStart(b, { bet, coinsBefore: t.rules.startCoins, opponentId: a.id });
  const tos = sa.tos;
  const played = await t.playOut([a, b], [a.id, b.id], tos, { [a.id]: t.strategies.first("O"), [b.id]: t.strategies.first("O") });
  checkEqual("the board is full with no line", [played.board.full(), played.scores[a.id], played.scores[b.id]], [true, 0, 0]);
  for (const c of [a, b]) {
    const rst = await c.nextOf(["UC"]);
    checkEqual(`${c.name}: the last "MOUR" is followed by "RST"`, rst.en, "RST");
    t.checkRst(c, rst, { type: "tie", bet });
    const uc = await c.next((m) => m.en === "UC" && intOf(m.data && m.data.coins) === t.rules.startCoins, 5000);
    check(`${c.name} is told of the refund by "UC"`, !!uc);
    checkEqual(`${c.name}'s bet is refunded`, await t.balanceOf(c), t.rules.startCoins);
  }
  a.send("DUP", { UserId: b.id });
  const r = (await a.next("DUPR")).data.userInfo.result;
  checkEqual("the record counts a tie", [intOf(r.win), intOf(r.lose), intOf(r.tie)], [0, 0, 1]);
  await t.checkLedger("after a tie");
});
