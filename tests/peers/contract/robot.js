// No second human in the room: a robot takes the seat after the robot wait, plays by the rules
// with a human-like pause, and its match is settled like any other.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, textOf } = t;

t.run(async () => {
  const bet = t.rules.bets[0];
  const a = await t.signedIn("Alice");
  await t.enterRoom(a, bet);
  const wrr = a.inbox.find((m) => m.en === "WRR");
  const start = await t.matchStart(a, { bet, coinsBefore: t.rules.startCoins, robot: true, timeoutMs: (t.rules.robotWaitSeconds + 8) * 1000 });
  const pd = a.inbox.find((m) => m.en === "PD");
  check("the robot takes the seat only after the robot wait", t.waited(wrr, pd, t.rules.robotWaitSeconds), { waitedMs: pd.at - wrr.at });
  const robotId = start.opponentId;

  // The robot's profile is there for "DUP".
  a.send("DUP", { UserId: robotId });
  const dupr = (await a.next("DUPR")).data || {};
  t.checkFields("the robot's \"DUPR\" userInfo", dupr.userInfo, { _id: "text", un: "text", pp: "text", coins: "int", result: "object" });
  t.checkRecord("the robot's \"DUPR\" result", dupr.userInfo && dupr.userInfo.result, t.kResult);

  const pauseMax = t.rules.robotPauseMaxSeconds;
  const whole = pauseMax !== undefined && pauseMax <= 0.3;
  const played = await t.playOut([a], [a.id, robotId], start.tos, { [a.id]: t.strategies.greedy("S") },
    { maxMoves: whole ? 49 : 8, moveTimeoutMs: ((pauseMax || 4) + t.rules.turnSeconds + 3) * 1000 });
  t.note("robot match score", played.scores);

  // The robot thinks, but never longer than its turn.
  const pauses = [];
  let turn = null;
  for (const m of a.inbox) {
    if (m.en === "TST") turn = m;
    if (m.en === "MOUR" && textOf(m.data.tos) === robotId && turn) pauses.push(m.at - turn.at);
  }
  t.note("robot pauses (ms)", pauses);
  check("the robot moved", pauses.length > 0, pauses);
  if (t.rules.robotPauseMinSeconds !== undefined) {
    // Pauses this short are seen blurred by this process's own scheduling: their median tells.
    const median = [...pauses].sort((x, y) => x - y)[Math.floor(pauses.length / 2)];
    check("the robot pauses at least its minimum", median >= t.rules.robotPauseMinSeconds * 1000 * 0.9, pauses);
  }
  checkEqual("the robot never lets its turn run out", a.inbox.filter((m) => m.en === "TSTO" && textOf(m.data.tos) === robotId).length, 0);

  if (played.board.full()) {
    const rst = await a.nextOf(["UC"]);
    checkEqual("the robot match ends with \"RST\"", rst.en, "RST");
    const [mine, its] = [played.scores[a.id], played.scores[robotId]];
    const type = mine === its ? "tie" : "win";
    const [winnerId, loserId] = mine > its ? [a.id, robotId] : [robotId, a.id];
    t.checkRst(a, rst, { winnerId, loserId, type, bet, scores: played.scores });
    const expected = t.rules.startCoins - bet + (type === "tie" ? bet : winnerId === a.id ? t.winCoins(bet) : 0);
    checkEqual("the balance after the robot match", await t.balanceOf(a), expected);
  } else {
    // Leave the match: it is forfeited, without "RST" to the leaver.
    a.send("BL", [""]);
    const seen = await a.barrier();
    checkEqual("the leaver of a robot match gets no \"RST\"", seen.filter((m) => m.en === "RST").length, 0);
    checkEqual("the forfeited bet is lost", await t.balanceOf(a), t.rules.startCoins - bet);
  }
  a.send("LB", [""]);
  const lbr = (await a.next("LBR")).data;
  check("robots are not on the leaderboard", !(lbr.top10 || []).some((row) => textOf(row._id) === robotId), lbr.top10);
  a.send("DUP", { UserId: robotId });
  const after = (await a.next("DUPR")).data.userInfo.result;
  const counted = [intOf(after.win), intOf(after.lose), intOf(after.tie)].reduce((x, y) => x + y, 0);
  checkEqual("the robot's record counts the match", counted, 1);

  // Dropping out of a robot match before anyone moved voids it like any other: the bet is back.
  const before = await t.balanceOf(a);
  await t.enterRoom(a, bet);
  await t.matchStart(a, { bet, coinsBefore: before, robot: true, timeoutMs: (t.rules.robotWaitSeconds + 8) * 1000 });
  a.close();
  const back = new t.Client("Alice");
  back.sno = a.sno;
  await back.connect();
  checkEqual("dropping out of an unplayed robot match costs nothing", await t.balanceOf(back), before);
  await t.checkLedger("after a robot match");
});
