// One seat per player: asking twice, or for two rooms, or again from inside a match, never seats
// a player twice nor against themself.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf } = t;

t.run(async () => {
  const [small, middle] = t.rules.bets;
  const robotWaitMs = t.rules.robotWaitSeconds * 1000;

  // The same "WR" twice: one match, against someone else.
  const a = await t.signedIn("Alice");
  a.send("BTC", { coins: String(small) });
  await a.next("BTCR");
  a.send("WR", { coins: small, boardSize: "[7,7]" });
  a.send("WR", { coins: small, boardSize: "[7,7]" });
  const start = await t.matchStart(a, { bet: small, coinsBefore: t.rules.startCoins, robot: true, timeoutMs: robotWaitMs + 8000 });
  check("a player asking twice is not paired with themself", start.opponentId !== a.id, start.opponentId);
  checkEqual("a player asking twice gets one match", await a.maybeNext("PD", robotWaitMs + 500), null);

  // Asking again from inside the match starts nothing.
  a.send("BTC", { coins: String(small) });
  a.send("WR", { coins: small, boardSize: "[7,7]" });
  checkEqual("\"WR\" from inside a match starts no second one", await a.maybeNext("PD", robotWaitMs + 500), null);
  a.send("BL", [""]);
  await a.barrier();

  // Two rooms one after the other: one seat, in one of them.
  const b = await t.signedIn("Bob");
  for (const bet of [small, middle]) {
    b.send("BTC", { coins: String(bet) });
    await b.next("BTCR");
    b.send("WR", { coins: bet, boardSize: "[7,7]" });
  }
  const pd = await b.next("PD", robotWaitMs + 8000);
  checkEqual("a player who asked for two rooms gets one match", await b.maybeNext("PD", robotWaitMs + 500), null);
  const escrow = b.inbox.filter((m) => m.en === "UC").map((m) => intOf(m.data.coins));
  check("only one bet goes into escrow", escrow.length >= 1 && escrow.every((c) => c === t.rules.startCoins - small || c === t.rules.startCoins - middle), escrow);
  t.note("the room of the one match", intOf(pd.data.userInfo && pd.data.userInfo.btc));
  b.send("BL", [""]);
  await b.barrier();
});
