// Maintenance scheduled through `sos-server admin maintenance`: "MMN" to everyone when it is
// scheduled and at its notice time, "MM" when it starts, "CONFIG" reporting it, no new match
// meanwhile while a running one plays on; cancelled, "CONFIG" is clear again.
"use strict";

const t = require("./lib");
const { check, checkEqual, checkFields, textOf, intOf } = t;

function trimmed(value) {
  return (textOf(value) || "").replace(/^"+|"+$/g, "");
}

function flag(value) {
  return /^true$/i.test(trimmed(value));
}

async function config(client) {
  client.send("VC", { cv: "1.0", ne: "SP" });
  await client.next("VCR");
  return (await client.next("CONFIG")).data || {};
}

t.run(async () => {
  const bet = t.rules.bets[0];
  const a = await t.signedIn("Alice");
  const b = await t.signedIn("Bob");
  const c = await t.signedIn("Carol");
  const d = await t.signedIn("Dave");
  const { tos } = await t.startPair(c, d, bet);

  const scheduled = await t.admin("maintenance", "2", "60", "1", "Back", "soon");
  checkEqual("sos-server admin maintenance succeeds", scheduled.code, 0);
  if (scheduled.code !== 0) t.note("admin said", scheduled.stderr);

  for (const p of [a, b, c, d]) {
    const mmn = await p.next("MMN");
    checkFields(`${p.name} "MMN" when scheduled`, mmn.data, { start_after: "text", remove_after: "text", text: "text" });
    check(`${p.name} "MMN" counts down to the start`, intOf(trimmed(mmn.data.start_after)) > 0 && intOf(trimmed(mmn.data.start_after)) <= 2, mmn.data);
    checkEqual(`${p.name} "MMN" text`, trimmed(mmn.data.text), "Back soon");
  }
  const announced = await config(a);
  checkEqual("\"CONFIG\" during the notice: MM false, MMN true", [flag(announced.MM), flag(announced.MMN)], [false, true]);
  checkFields("\"CONFIG\" MMJSON of the notice", announced.MMJSON, { start_after: "text", remove_after: "text", text: "text" });

  const second = await a.next("MMN", 4000);
  check("the notice is pushed again at its notice time", intOf(trimmed(second.data.start_after)) <= 1, second.data);
  for (const p of [a, b, c, d]) {
    const mm = await p.next("MM", 4000);
    checkFields(`${p.name} "MM" at the start`, mm.data, { remove_after: "text", text: "text" });
    check(`${p.name} "MM" counts down to the end`, intOf(trimmed(mm.data.remove_after)) > 50 && intOf(trimmed(mm.data.remove_after)) <= 60, mm.data);
  }
  const running = await config(a);
  checkEqual("\"CONFIG\" during maintenance: MM true", flag(running.MM), true);
  checkFields("\"CONFIG\" MMJSON of the maintenance", running.MMJSON, { remove_after: "text", text: "text" });

  // The reachability check still answers: a client's watch must not take maintenance for a
  // lost connection.
  const root = await t.httpGet(t.env.url);
  checkEqual("GET / during maintenance still answers 200 \"true\"", [root.status, root.body], [200, "true"]);

  // The running match plays on.
  const mover = tos === c.id ? c : d;
  mover.send("MOU", { cellIndex: "[1,1]", cellType: "O" });
  for (const p of [c, d]) checkEqual(`${p.name}: the running match still answers moves`, (await p.nextOf(["UC", "MMN", "MM", "TSTO", "TST"])).en, "MOUR");

  // No match starts: two players in the same room are not paired, nor given a robot. The bet and
  // the waiting room are both answered with the maintenance screen.
  for (const p of [a, b]) {
    p.send("BTC", { coins: String(bet) });
    const answer = await p.next((m) => m.en === "BTCR" || m.en === "OUC" || m.en === "MM");
    checkEqual(`${p.name}: a bet during maintenance shows the maintenance screen`, answer.en, "MM");
    p.send("WR", { coins: bet, boardSize: "[7,7]" });
    const waited = await p.next((m) => m.en === "WRR" || m.en === "OUC" || m.en === "MM");
    checkEqual(`${p.name}: a waiting room during maintenance shows the maintenance screen`, waited.en, "MM");
    checkFields(`${p.name}: its "MM"`, waited.data, { remove_after: "text", text: "text" });
  }
  const paired = await a.maybeNext("PD", (t.rules.robotWaitSeconds + 0.7) * 1000);
  check("no match starts during maintenance", !paired && !b.inbox.some((m) => m.en === "PD"), paired && paired.data);
  checkEqual("nobody is charged during maintenance", await t.balanceOf(a), t.rules.startCoins);

  // Over: cancelled, the configuration is clear.
  const cancelled = await t.admin("maintenance", "cancel");
  checkEqual("sos-server admin maintenance cancel succeeds", cancelled.code, 0);
  const clear = await config(b);
  checkEqual("\"CONFIG\" after the cancel: MM and MMN false", [flag(clear.MM), flag(clear.MMN)], [false, false]);
  // Matches start again.
  await t.startPair(a, b, bet);
  a.send("BL", [""]);
  checkEqual("a match after the maintenance is played and settled", (await b.nextOf(["UC", "TST", "TSTO"])).en, "RST");
});
