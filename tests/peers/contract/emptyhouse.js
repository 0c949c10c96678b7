// The house account emptied by an operator's correction: a player waiting for an opponent gets no
// robot and keeps seeking one (the match panel stays), the store is not asked again and again,
// the shortfall shows in the metrics, and a grant to the house ends it: the next wait seats a
// robot again.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf } = t;

const kHouse = "1";  // the first account a store makes

async function metric(name) {
  const r = await t.admin("metrics");
  const line = r.stdout.split("\n").find((l) => l.startsWith(`${name} `));
  return line ? Number(line.split(" ")[1]) : NaN;
}

t.run(async () => {
  const bet = t.rules.bets[0];
  const house = JSON.parse((await t.admin("user", kHouse)).stdout);
  checkEqual("account 1 is the house", house.user && house.user.house, true);
  const emptied = await t.admin("grant", kHouse, String(-intOf(house.user.coins)), "empty the house");
  checkEqual("the house is emptied", JSON.parse(emptied.stdout).coins, 0);

  const a = await t.signedIn("Alone");
  await t.enterRoom(a, bet);
  const waitMs = t.rules.robotWaitSeconds * 1000;
  checkEqual("no robot sits down while the house cannot cover its bet", await a.maybeNext("PD", waitMs + 2000), null);
  checkEqual("nothing is sent that the match panel would misread", (await a.barrier()).map((m) => m.en), []);
  checkEqual("the player's bet is untouched while waiting", await t.balanceOf(a), t.rules.startCoins);
  const short = await metric("sos_house_short_robot_seats_total");
  check("the shortfall shows in the metrics, a try or two, not a loop", short >= 1 && short <= 2, short);

  // A human still finds the one who waits.
  const b = await t.signedIn("Second");
  await t.enterRoom(b, bet);
  await t.matchStart(a, { bet, coinsBefore: t.rules.startCoins, opponentId: b.id });
  a.send("BL", [""]);
  b.send("BL", [""]);
  await a.barrier();
  await b.barrier();

  // The operator's grant ends it: the next wait seats a robot.
  const granted = await t.admin("grant", kHouse, "100000", "top up the house");
  checkEqual("the house is topped up", JSON.parse(granted.stdout).ok, true);
  const c = await t.signedIn("Third");
  await t.enterRoom(c, bet);
  await t.matchStart(c, { bet, coinsBefore: t.rules.startCoins, robot: true, timeoutMs: waitMs + 8000 });
  c.send("BL", [""]);
  await c.barrier();
  await t.checkLedger("after the house ran dry and was topped up");
});
