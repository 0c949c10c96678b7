// The admin port: bearer token from the data folder, the `sos-server admin` commands, /metrics.
"use strict";

const fs = require("fs");
const path = require("path");
const t = require("./lib");
const { check, checkEqual, intOf, boolOf } = t;

t.run(async () => {
  const tokenFile = path.join(t.env.data, "admin.token");
  check("the admin token file exists", fs.existsSync(tokenFile), tokenFile);
  const mode = fs.statSync(tokenFile).mode & 0o777;
  checkEqual("the admin token file is private (0600)", mode.toString(8), "600");
  const token = fs.readFileSync(tokenFile, "utf8").trim();
  t.secret(token);
  const base = `http://127.0.0.1:${t.env.adminPort}`;

  // Without the token, or with a wrong one, nothing is served.
  for (const [label, headers] of [["no token", {}], ["a wrong token", { Authorization: `Bearer ${token}x` }], ["a basic header", { Authorization: `Basic ${token}` }]]) {
    const r = await t.httpGet(`${base}/metrics`, headers);
    checkEqual(`/metrics with ${label} is refused 401`, r.status, 401);
  }

  // The admin port answers on loopback only: not on any other address of this machine.
  const os = require("os");
  const outside = Object.values(os.networkInterfaces()).flat().filter((i) => i && !i.internal && i.family === "IPv4").map((i) => i.address);
  t.note("addresses of this machine other than loopback", outside);
  for (const address of outside) {
    const r = await t.httpGet(`http://${address}:${t.env.adminPort}/metrics`, { Authorization: `Bearer ${token}` });
    checkEqual(`the admin port is not reachable on ${address}`, r.status, 0);
  }

  const a = await t.signedIn("Alice");
  const c = await t.signedIn("Carol");
  const d = await t.signedIn("Dave");
  await t.startPair(c, d, t.rules.bets[0]);

  // grant: a ledger row, pushed as "UC"; a debit never takes a balance below zero.
  const granted = await t.admin("grant", a.id, "250", "contract");
  checkEqual("admin grant succeeds", granted.code, 0);
  const uc = await a.next("UC");
  checkEqual("the grant is pushed as \"UC\"", intOf(uc.data && uc.data.coins), t.rules.startCoins + 250);
  const overdraw = await t.admin("grant", a.id, String(-(t.rules.startCoins + 1000)), "contract");
  check("a debit beyond the balance is refused", overdraw.code !== 0, overdraw);
  checkEqual("the refused debit leaves the balance", await t.balanceOf(a), t.rules.startCoins + 250);
  const unknown = await t.admin("grant", "no-such-user", "10", "contract");
  check("a grant to an unknown user is refused", unknown.code !== 0, unknown);

  // user, matches, check.
  const user = await t.admin("user", a.id);
  check("admin user shows the user", user.code === 0 && user.stdout.includes(a.id) && user.stdout.includes(String(t.rules.startCoins + 250)), user);
  const matches = await t.admin("matches");
  check("admin matches lists the running match", matches.code === 0 && matches.stdout.includes(c.id) && matches.stdout.includes(d.id), matches);
  const ledger = await t.admin("check");
  checkEqual("admin check finds every balance equal to its ledger", ledger.code, 0);

  // version: an advised update, then a forced one.
  for (const [args, expected] of [[["1.1"], [true, false]], [["1.2", "1.1"], [true, true]], [["1.0", "1.0"], [false, false]]]) {
    const set = await t.admin("version", ...args);
    checkEqual(`admin version ${args.join(" ")} succeeds`, set.code, 0);
    a.send("VC", { cv: "1.0", ne: "SP" });
    const vcr = (await a.next("VCR")).data || {};
    await a.next("CONFIG");
    checkEqual(`"VCR" for 1.0 under version ${args.join(" ")}: UPV, FU`, [boolOf(vcr.UPV), boolOf(vcr.FU)], expected);
  }

  // /metrics in the Prometheus text format.
  const metrics = await t.httpGet(`${base}/metrics`, { Authorization: `Bearer ${token}` });
  checkEqual("/metrics with the token answers 200", metrics.status, 200);
  check("/metrics is Prometheus text", /^# (HELP|TYPE) /m.test(metrics.body) && /^[a-z_:][a-z0-9_:]*(\{[^}]*\})? [0-9.eE+-]+$/m.test(metrics.body), metrics.body.slice(0, 400));
  check("/metrics has the move latency histogram", /^# TYPE \S*latency\S* histogram$/m.test(metrics.body) && /_bucket\{[^}]*le="/.test(metrics.body), metrics.body.slice(0, 400));
  check("/metrics counts requests by event", /^\S*request\S*\{[^}]*event="SP"[^}]*\} [1-9]/m.test(metrics.body), metrics.body.match(/^\S*request.*$/gm));
  check("/metrics counts the sockets and the running match", /^\S*socket\S* [1-9]/m.test(metrics.body) && /^\S*running_matches\S* 1$/m.test(metrics.body), metrics.body.match(/^\S*(socket|running)\S* .*$/gm));
  t.note("metric families", (metrics.body.match(/^# TYPE \S+/gm) || []).map((l) => l.slice(7)));
});
