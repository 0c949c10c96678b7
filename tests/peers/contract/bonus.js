// The daily bonus across server days, one day per run of the server (its day shifted by config):
//   node bonus.js ENV_JSON '{"users":[{"name":…,"sno":…,"day":N|null}]}'
// signs each user in on its device; a user with a "day" is due the bonus of that day of the
// series, collects it and is not due again; one without is left alone.
"use strict";

const t = require("./lib");
const { check, checkEqual, intOf, boolOf } = t;

const kAmounts = [100, 150, 200, 250, 300, 400, 500];

t.run(async () => {
  const { users } = JSON.parse(process.argv[3]);
  for (const u of users) {
    if (u.day === null) continue;
    const c = new t.Client(u.name);
    c.sno = u.sno;
    await c.connect();
    const before = await c.signIn("SP", { un: u.name });
    checkEqual(`${u.name}: the bonus is due, day ${u.day} of the series`, [boolOf(before.dab), intOf(before.BONUS_DAY), intOf(before.COLLECT_COINS)],
      [true, u.day, kAmounts[u.day - 1]]);
    c.send("CC", [""]);
    await c.next("CCR");
    const uc = await c.next("UC");
    checkEqual(`${u.name}: day ${u.day} pays its amount`, intOf(uc.data.coins), intOf(before.coins) + kAmounts[u.day - 1]);
    const after = await c.signIn("SP", { un: u.name });
    check(`${u.name}: collected, the bonus is not due again the same day`, !boolOf(after.dab), after);
  }
});
