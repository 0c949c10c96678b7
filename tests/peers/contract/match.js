// A whole match between two clients, played to a full board and checked move by move, then its
// settlement: "RST" to both, the winner paid the pot less the rake, the records counted.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, textOf } = t;

t.run(async () => {
  const bet = t.rules.bets[0];
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  const { tos } = await t.startPair(a, b, bet);

  // Alice takes every line she can; Bob takes lines too, so both score and keep their turns.
  // Before some moves, moves the referee must ignore: from the player who is not to move, and
  // from the mover with a taken cell, a cell off the board, a bad letter or a bad "cellIndex".
  const ignoredMoves = async (number, mover, board) => {
    if (![1, 10].includes(number)) return;
    const [taken] = [...board.cells.keys()];
    const other = mover === a.id ? b : a;
    const self = mover === a.id ? a : b;
    const [x, y] = board.empty()[0];
    other.send("MOU", { cellIndex: `[${x},${y}]`, cellType: "S" });
    const bad = [
      { cellIndex: "[7,0]", cellType: "S" },
      { cellIndex: "[-1,3]", cellType: "O" },
      { cellIndex: `[${x},${y}]`, cellType: "X" },
      { cellIndex: `[${x},${y}]`, cellType: "s" },
      { cellIndex: [x, y], cellType: "S" },
      { cellIndex: `${x},${y}`, cellType: "S" },
      { cellIndex: `[${x},${y}]` },
      { cellType: "O" },
      [""],
    ];
    if (taken) bad.push({ cellIndex: `[${taken}]`, cellType: "O" });
    for (const data of bad) self.send("MOU", data);
    for (const c of [a, b]) {
      const seen = await c.barrier();
      checkEqual(`${c.name}: before move ${number}, wrong-player and malformed moves are ignored`, seen.map((x) => x.en).filter((en) => en !== "UC"), []);
    }
  };
  const played = await t.playOut([a, b], [a.id, b.id], tos, { [a.id]: t.strategies.greedy("S"), [b.id]: t.strategies.greedy("O") }, { beforeMove: ignoredMoves });
  checkEqual("the match is played to a full board", played.board.full(), true);
  t.note("final score", played.scores);
  const [winner, loser] = played.scores[a.id] > played.scores[b.id] ? [a, b] : [b, a];
  check("the match has a winner", played.scores[a.id] !== played.scores[b.id], played.scores);

  for (const c of [a, b]) {
    const rst = await c.nextOf(["UC"]);
    checkEqual(`${c.name}: the last "MOUR" is followed by "RST"`, rst.en, "RST");
    t.checkRst(c, rst, { winnerId: winner.id, loserId: loser.id, type: "win", bet, scores: played.scores });
  }
  const paid = t.rules.startCoins - bet + t.winCoins(bet);
  const uc = await winner.next((m) => m.en === "UC" && intOf(m.data && m.data.coins) === paid, 5000);
  check("the winner is told the new balance by \"UC\"", !!uc);
  checkEqual("the winner's balance", await t.balanceOf(winner), paid);
  checkEqual("the loser's balance", await t.balanceOf(loser), t.rules.startCoins - bet);

  // The records count the match.
  a.send("DUP", { UserId: winner.id });
  const w = (await a.next("DUPR")).data.userInfo.result;
  a.send("DUP", { UserId: loser.id });
  const l = (await a.next("DUPR")).data.userInfo.result;
  checkEqual("the winner's record", [intOf(w.win), intOf(w.lose), intOf(w.tie)], [1, 0, 0]);
  checkEqual("the loser's record", [intOf(l.win), intOf(l.lose), intOf(l.tie)], [0, 1, 0]);

  // The leaderboard follows the balances: the winner now ranks above the loser.
  a.send("LB", [""]);
  const board = ((await a.next("LBR")).data.top10 || []).map((row) => textOf(row._id));
  check("the winner ranks above the loser", board.indexOf(winner.id) === 0 && board.indexOf(loser.id) === 1, board);

  // Closing the result screen: "HOME", then the sign-in that the way home sends.
  for (const c of [a, b]) {
    c.send("HOME", [null]);
    checkEqual(`${c.name}: "HOME" gets no answer`, (await c.barrier()).map((m) => m.en).filter((en) => en !== "UC"), []);
    const record = await c.signIn("SP", { un: c.name });
    checkEqual(`${c.name}: the sign-in after the match shows the settled balance`, intOf(record.coins), c === winner ? paid : t.rules.startCoins - bet);
  }
  check("the sockets stay connected", !a.disconnected && !b.disconnected, [a.disconnected, b.disconnected]);
  await t.checkLedger("after a won match");
});
