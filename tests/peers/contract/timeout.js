// Nobody moves: each turn runs out with "TSTO" and passes; two turns in a row run out end the
// match, which nobody played, so it is void (a draw, both bets back). Once both have moved, the
// player who lets two turns in a row run out loses with "time_out".
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, textOf } = t;

t.run(async () => {
  const bet = t.rules.bets[0];
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  const { tos } = await t.startPair(a, b, bet);
  const first = tos;
  const second = first === a.id ? b.id : a.id;
  const turns = [first, second, first];
  for (const c of [a, b]) {
    let tst = c.inbox.find((m) => m.en === "TST");
    for (let i = 0; i < turns.length; i++) {
      const tsto = await c.nextOf(["UC"], (t.rules.turnSeconds + 4) * 1000);
      checkEqual(`${c.name}: turn ${i + 1} runs out with "TSTO"`, tsto.en, "TSTO");
      t.checkFields(`${c.name} "TSTO"`, tsto.data, { tos: "text" });
      t.checkJsonTypes(`${c.name} "TSTO"`, tsto.data, { tos: "string" });
      checkEqual(`${c.name}: "TSTO" names the player whose turn ran out`, textOf(tsto.data && tsto.data.tos), turns[i]);
      check(`${c.name}: turn ${i + 1} lasts its length`, t.waited(tst, tsto, t.rules.turnSeconds), { lastedMs: tsto.at - tst.at });
      if (i + 1 < turns.length) {
        tst = await c.nextOf(["UC"]);
        checkEqual(`${c.name}: after a time-out the turn passes`, [tst.en, textOf(tst.data && tst.data.tos)], ["TST", turns[i + 1]]);
      }
    }
    const rst = await c.nextOf(["UC"]);
    checkEqual(`${c.name}: two time-outs in a row end the match`, rst.en, "RST");
    t.checkVoidRst(c, rst);
  }
  a.send("DUP", { UserId: first });
  const late = (await a.next("DUPR")).data.userInfo.result;
  checkEqual("an unplayed match counts nothing in the record", [intOf(late.win), intOf(late.lose), intOf(late.tie)], [0, 0, 0]);
  checkEqual("an unplayed match costs nobody anything", [await t.balanceOf(a), await t.balanceOf(b)], [t.rules.startCoins, t.rules.startCoins]);
  await resetsAfterAMove(bet);
});

// A move between two time-outs starts the count again: only time-outs in a row lose. First mover
// P: P times out, Q moves, P moves, Q times out, P times out (not in a row for P), Q times out
// (in a row for Q): Q loses.
async function resetsAfterAMove(bet) {
  const c = await t.signedIn("Carol");
  const d = await t.signedIn("Dave");
  const { tos } = await t.startPair(c, d, bet);
  const [p, q] = tos === c.id ? [c, d] : [d, c];
  const script = [
    [p, null],
    [q, "[0,0]"],
    [p, "[6,6]"],
    [q, null],
    [p, null],
    [q, null],
  ];
  for (let i = 0; i < script.length; i++) {
    const [who, cell] = script[i];
    if (cell) {
      who.send("MOU", { cellIndex: cell, cellType: "O" });
      for (const x of [c, d]) checkEqual(`${x.name}: turn ${i + 1} is a move`, (await x.nextOf(["UC"])).en, "MOUR");
    } else {
      for (const x of [c, d]) {
        const tsto = await x.nextOf(["UC"], (t.rules.turnSeconds + 4) * 1000);
        checkEqual(`${x.name}: turn ${i + 1} runs out`, [tsto.en, textOf(tsto.data && tsto.data.tos)], ["TSTO", who.id]);
      }
    }
    if (i + 1 < script.length)
      for (const x of [c, d]) {
        const tst = await x.nextOf(["UC"], (t.rules.turnSeconds + 4) * 1000);
        checkEqual(`${x.name}: turn ${i + 2} goes to the next player`, [tst.en, textOf(tst.data && tst.data.tos)], ["TST", script[i + 1][0].id]);
      }
  }
  for (const x of [c, d]) {
    const rst = await x.nextOf(["UC"]);
    checkEqual(`${x.name}: the second time-out in a row ends the match`, rst.en, "RST");
    t.checkRst(x, rst, { winnerId: p.id, loserId: q.id, type: "time_out", bet });
  }
  c.send("DUP", { UserId: q.id });
  const lost = (await c.next("DUPR")).data.userInfo.result;
  checkEqual("a time-out loss counts in the record", [intOf(lost.win), intOf(lost.lose), intOf(lost.tie)], [0, 1, 0]);
  checkEqual("the winner by time-out is paid", await t.balanceOf(p), t.rules.startCoins - bet + t.winCoins(bet));
  checkEqual("the player who ran out of time loses the bet", await t.balanceOf(q), t.rules.startCoins - bet);
}
