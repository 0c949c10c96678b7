// "BL": in the queue it leaves the queue; in a match it forfeits: the opponent wins, the leaver
// gets no "RST" and loses the bet. Before both players moved it only voids the match: nothing
// won, nothing lost, nothing counted, so forfeits between one person's accounts pay nothing.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, textOf } = t;

t.run(async () => {
  const bet = t.rules.bets[0];

  // In the queue: Alice leaves before anyone comes; Bob is then paired with a robot, not her.
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  await t.enterRoom(a, bet);
  a.send("BL", [""]);
  checkEqual("\"BL\" in the queue gets no answer", (await a.barrier()).map((m) => m.en), []);
  await t.enterRoom(b, bet);
  const withRobot = await t.matchStart(b, { bet, coinsBefore: t.rules.startCoins, robot: true, timeoutMs: (t.rules.robotWaitSeconds + 8) * 1000 });
  check("after \"BL\" in the queue the next player is not paired with the leaver", withRobot.opponentId !== a.id, withRobot.opponentId);
  checkEqual("the player who left the queue is never matched", (await a.barrier()).filter((m) => ["PD", "GST", "TST"].includes(m.en)).map((m) => m.en), []);
  checkEqual("leaving the queue costs nothing", await t.balanceOf(a), t.rules.startCoins);
  b.send("BL", [""]);
  await b.barrier();

  // In a match: Carol leaves at her opponent's or her own first turn; Dave wins.
  const c = await t.signedIn("Carol");
  const d = await t.signedIn("Dave");
  const { tos } = await t.startPair(c, d, bet);
  await t.bothMove([c, d], [c.id, d.id], tos);
  // As the game leaves a match: the way home signs in again ("SP"), then "BL".
  c.send("SP", { ult: "Guest", sno: c.sno, det: "Linux", device: "contract", un: "Carol", pp: "7" });
  c.send("BL", [""]);
  await c.next("SPR");
  const rst = await d.nextOf(["UC", "TST", "TSTO", "MOUR"]);
  checkEqual("the opponent of the leaver gets \"RST\"", rst.en, "RST");
  const result = t.checkRst(d, rst, { winnerId: d.id, loserId: c.id, type: textOf(rst.data && rst.data.type) === "disconnect" ? "disconnect" : "win", bet });
  t.note("\"RST\" type after \"BL\"", result.type);
  check("a forfeit is neither a tie nor a time-out", !["tie", "time_out"].includes(textOf(result.type)), result.type);
  checkEqual("the leaver gets no \"RST\"", (await c.barrier()).filter((m) => m.en === "RST").length, 0);
  checkEqual("the leaver's bet is lost", await t.balanceOf(c), t.rules.startCoins - bet);
  const paid = t.rules.startCoins - bet + t.winCoins(bet);
  check("the winner is told the new balance by \"UC\"", !!(await d.next((m) => m.en === "UC" && intOf(m.data && m.data.coins) === paid)));
  checkEqual("the winner's balance", await t.balanceOf(d), paid);
  // The forfeit counts in both records.
  d.send("DUP", { UserId: c.id });
  const lost = (await d.next("DUPR")).data.userInfo.result;
  d.send("DUP", { UserId: d.id });
  const won = (await d.next("DUPR")).data.userInfo.result;
  checkEqual("a forfeit counts a loss for the leaver and a win for the other", [intOf(lost.lose), intOf(won.win)], [1, 1]);
  // Nothing more of that match reaches either player.
  c.send("MOU", { cellIndex: "[0,0]", cellType: "S" });
  checkEqual("after the forfeit no turn goes on", (await c.barrier()).concat(await d.barrier()).filter((m) => ["TST", "MOUR", "TSTO"].includes(m.en)).map((m) => m.en), []);

  // Leaving at once, before anyone moved: void.
  const e = await t.signedIn("Erin");
  const f = await t.signedIn("Frank");
  await t.startPair(e, f, bet);
  e.send("BL", [""]);
  const draw = await f.nextOf(["UC", "TST", "TSTO"]);
  checkEqual("the one left of an unplayed match gets \"RST\"", draw.en, "RST");
  t.checkVoidRst(f, draw);
  checkEqual("nothing is lost by leaving an unplayed match", [await t.balanceOf(e), await t.balanceOf(f)],
    [t.rules.startCoins, t.rules.startCoins]);
  f.send("DUP", { UserId: e.id });
  const none = (await f.next("DUPR")).data.userInfo.result;
  checkEqual("an unplayed match counts no win or loss", [intOf(none.win), intOf(none.lose), intOf(none.tie)], [0, 0, 0]);
  await t.checkLedger("after forfeits");
});
