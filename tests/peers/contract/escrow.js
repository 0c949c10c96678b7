// A bet accepted by "BTC" that the balance no longer covers when the pairing comes: nobody is
// put in a match with a bet that cannot be paid, no coin moves, the other player is served.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf } = t;

t.run(async () => {
  const bet = t.rules.bets[2];
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  a.send("BTC", { coins: String(bet) });
  await a.next("BTCR");
  // Alice's balance drops below the bet after it was accepted.
  const left = bet / 2;
  const debit = await t.admin("grant", a.id, String(left - t.rules.startCoins), "contract");
  checkEqual("admin grant takes the balance below the bet", debit.code, 0);
  await a.next((m) => m.en === "UC" && intOf(m.data && m.data.coins) === left);

  await t.enterRoom(b, bet);
  a.send("WR", { coins: bet, boardSize: "[7,7]" });
  const start = await t.matchStart(b, { bet, coinsBefore: t.rules.startCoins, robot: true, timeoutMs: (t.rules.robotWaitSeconds + 8) * 1000 });
  check("the other player is not paired with a bet that cannot be paid", start.opponentId !== a.id, start.opponentId);
  checkEqual("the player who cannot pay gets no match", a.inbox.filter((m) => m.en === "PD").length, 0);
  checkEqual("the player who cannot pay keeps the balance", await t.balanceOf(a), left);
  b.send("BL", [""]);
  await b.barrier();
  await t.checkLedger("after a pairing that could not be paid");
});
