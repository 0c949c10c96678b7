// A balance that does not cover a room's bet: "BTC" is answered "OUC", and "WR" for that bet
// starts nothing and is answered "OUC" too, which takes the client out of its match panel. Run against a server whose new guests start with fewer coins than the big rooms.
"use strict";

const t = require("./lib");
const { checkEqual } = t;

t.run(async () => {
  const a = await t.signedIn("Alice");
  for (const bet of t.rules.bets) {
    a.send("BTC", { coins: String(bet) });
    const m = await a.next((x) => x.en === "BTCR" || x.en === "OUC");
    checkEqual(`"BTC" ${bet} with ${t.rules.startCoins} coins`, m.en, bet <= t.rules.startCoins ? "BTCR" : "OUC");
  }
  const big = t.rules.bets.filter((bet) => bet > t.rules.startCoins);
  // "WR" must repeat an accepted bet: the refused one, a bet never asked for, another board.
  const b = await t.signedIn("Bob");
  await t.enterRoom(b, t.rules.bets[0]);
  for (const data of [{ coins: big[0], boardSize: "[7,7]" }, { coins: t.rules.bets[0], boardSize: "[9,9]" }, { coins: "x" }]) {
    a.send("WR", data);
    checkEqual(`"WR" ${JSON.stringify(data)} without its accepted "BTC" is refused with "OUC"`, (await a.barrier()).map((m) => m.en), ["OUC"]);
  }
  b.send("BL", [""]);
  await b.barrier();
  checkEqual("a refused room costs nothing", await t.balanceOf(a), t.rules.startCoins);
});
