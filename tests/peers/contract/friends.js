// Beyond the rooms: a private table by code ("FT"/"FJ"), a rematch ("RM"), and coming back to a
// running match after a dropped connection (the server keeps the seat `rejoinSeconds`). Each new
// reply is checked key by key, as strictly as the game maps the old ones.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, textOf } = t;

const kCode = /^[ABCDEFGHJKMNPQRSTUVWXY2-9]{6}$/;
const rejoinSeconds = t.rules.serverConfig.rejoinSeconds;

function keysOf(message) {
  return message && message.data && typeof message.data === "object" ? Object.keys(message.data) : null;
}

async function openTable(client, bet) {
  client.send("FT", { coins: String(bet) });
  const ftr = await client.next("FTR");
  checkEqual(`${client.name} "FTR" keys`, keysOf(ftr), ["code", "coins", "seconds"]);
  check(`${client.name} "FTR" code is six characters without look-alikes`, kCode.test(textOf(ftr.data.code)), ftr.data.code);
  checkEqual(`${client.name} "FTR" bet and lifetime`, [ftr.data.coins, ftr.data.seconds], [bet, 600]);
  return ftr.data.code;
}

async function refused(client, code, why) {
  client.send("FJ", { code });
  const fx = await client.next((m) => m.en === "FX" || m.en === "FJR" || m.en === "PD");
  checkEqual(`${client.name} is refused the code: ${why}`, [fx.en, keysOf(fx), fx.data.why], ["FX", ["code", "why"], why]);
}

// Waits for "PD" and "GST" of a pairing; gives the first mover.
async function paired(client, opponent) {
  const pd = await client.next("PD", 8000);
  const ids = [textOf(pd.data.userInfo._id), textOf(pd.data.compInfo._id)];
  checkEqual(`${client.name} "PD" names both friends`, ids, [client.id, opponent.id]);
  checkEqual(`${client.name} no robot at a private table`, pd.data.compInfo.is_robot, false);
  await client.next("GST");
  const tst = await client.next("TST", 8000);
  client.takeBefore(tst);
  return textOf(pd.data.tos);
}

t.run(async () => {
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  const c = await t.signedIn("Carol");

  // ---- a private table -------------------------------------------------------------------------
  const bet = t.rules.bets[1];
  const code = await openTable(a, bet);
  await refused(c, "ACDEFG" === code ? "ACDEFH" : "ACDEFG", "unknown");
  await refused(a, code, "own");
  b.send("FJ", { code: code.toLowerCase() });
  const fjr = await b.next("FJR");
  checkEqual('"FJR" keys and values', [keysOf(fjr), fjr.data.code, fjr.data.coins], [["code", "coins"], code, bet]);
  const tos = await paired(a, b);
  checkEqual("both are told the same first mover", await paired(b, a), tos);
  await refused(c, code, "taken");

  // Played to its end, both see the result: then both ask for a rematch.
  const played = await t.playOut([a, b], [a.id, b.id], tos, { [a.id]: t.strategies.greedy("S"), [b.id]: t.strategies.greedy("O") });
  check("the private match is played out", !played.broken);
  await a.next("RST", 8000);
  await b.next("RST", 8000);
  a.send("RM", [""]);
  const waiting = await a.next("RMR");
  checkEqual('the first to ask waits ("RMR")', [keysOf(waiting), waiting.data.state], [["state"], "waiting"]);
  checkEqual("the other is told of the ask", (await b.next("RMR")).data.state, "asked");
  b.send("RM", [""]);
  const first = await paired(a, b);
  await paired(b, a);

  // ---- coming back to the rematch --------------------------------------------------------------
  await t.bothMove([a, b], [a.id, b.id], first);
  const dropped = first === a.id ? b : a;
  const stayed = dropped === a ? b : a;
  dropped.close();
  const away = await stayed.next("OA");
  checkEqual('the opponent is told of the absence ("OA")', [keysOf(away), away.data._id, away.data.away, away.data.seconds],
    [["_id", "away", "seconds"], dropped.id, true, rejoinSeconds]);
  const back = new t.Client(dropped.name);
  back.sno = dropped.sno;
  await back.connect();
  await back.signIn("SP", { un: dropped.name });
  checkEqual("the same account signs in again", back.id, dropped.id);
  const ms = await back.next("MS");
  checkEqual('"MS" keys', keysOf(ms), ["userInfo", "compInfo", "tos", "boardsize", "coins", "phase", "timer", "left", "seats", "cells", "lines"]);
  checkEqual('"MS" names the match', [ms.data.userInfo._id, ms.data.compInfo._id, ms.data.tos, ms.data.coins, ms.data.phase],
    [dropped.id, stayed.id, first, bet, "playing"]);
  checkEqual('"MS" holds the two letters played', ms.data.cells.map((cell) => cell.cellType), ["O", "O"]);
  check('"MS" gives the time left in the turn', ms.data.left >= 0 && ms.data.left <= t.rules.turnSeconds, ms.data.left);
  const returned = await stayed.next((m) => m.en === "OA" && m.data.away === false);
  checkEqual("the opponent is told of the return", returned.data._id, dropped.id);
  // The match goes on: the one who came back is told the turns, and leaves it.
  await back.next("TST", (t.rules.turnSeconds + 2) * 1000);
  back.send("BL", [""]);
  const rst = await stayed.next("RST", 8000);
  checkEqual("the one who stayed wins when the other leaves", rst.data.win._id, stayed.id);
  await t.checkLedger("after a match come back to");

  // ---- past the window -------------------------------------------------------------------------
  const e = await t.signedIn("Erin");
  const code2 = await openTable(c, t.rules.bets[0]);
  e.send("FJ", { code: code2 });
  await e.next("FJR");
  const first2 = await paired(c, e);
  await paired(e, c);
  await t.bothMove([c, e], [c.id, e.id], first2);
  e.close();
  await c.next("OA");
  const late = await c.next("RST", (rejoinSeconds + 4) * 1000);
  checkEqual("past the window the one still there wins as for a drop", [late.data.type, late.data.win._id], ["disconnect", c.id]);
  check("the turn clock ran on during the absence", c.takeBefore(late).some((m) => m.en === "TSTO"));
  await t.checkLedger("after a seat kept in vain");

  // ---- cancel, and guessing --------------------------------------------------------------------
  const code3 = await openTable(c, t.rules.bets[0]);
  c.send("FC", [""]);
  checkEqual("the creator cancels", (await c.next("FX")).data, { code: code3, why: "cancelled" });
  await refused(stayed, code3, "cancelled");
  const m = await t.signedIn("Mallory");
  for (let i = 0; i < 10; i += 1) await refused(m, `QQQQQ${2 + (i % 8)}`, "unknown");
  const code4 = await openTable(c, t.rules.bets[0]);
  await refused(m, code4, "limit");
  await t.checkLedger("at the end");
});
