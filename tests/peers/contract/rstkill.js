// The client side of the kill-at-"RST" test and bench:
//   node rstkill.js ENV_JSON win [hold]
// Two players start a match and both move. With "hold", the script then prints {"moved":true}
// and waits for its standard input to end (meanwhile the test makes the store fail). Then one
// leaves, and the winner's "RST" is printed the moment it arrives:
//   {"rst":{"winner":ID,"loser":ID,"wincoins":N,"bet":N}}
// The caller kills the server at that line; what the script sees afterwards is no finding.
"use strict";

const t = require("./lib");
const { checkEqual, intOf, textOf } = t;

function untilStdinEnds() {
  return new Promise((resolve) => {
    process.stdin.on("end", resolve);
    process.stdin.resume();
  });
}

async function win() {
  const hold = process.argv[4] === "hold";
  const bet = t.rules.bets[0];
  const a = await t.signedIn("Winner");
  const b = await t.signedIn("Loser");
  const { tos } = await t.startPair(a, b, bet);
  await t.bothMove([a, b], [a.id, b.id], tos);
  if (hold) {
    process.stdout.write(JSON.stringify({ moved: true }) + "\n");
    await untilStdinEnds();
  }
  b.send("BL", [""]);
  const rst = await a.next("RST", 15000);
  checkEqual("the winner is told the win", textOf(rst.data.win && rst.data.win._id), a.id);
  process.stdout.write(JSON.stringify({ rst: { winner: a.id, loser: b.id, wincoins: intOf(rst.data.wincoins), bet } }) + "\n");
  t.silence();
}

const phases = { win };
t.run(phases[process.argv[3]], 60000);
