// Every request of the catalogue outside a match, and the exact shape of each answer, as the
// game's client sends and reads them.
"use strict";

const t = require("./lib");
const { check, checkEqual, checkFields, checkRecord, checkVideo, textOf, intOf, boolOf, readsAs } = t;

t.run(async () => {
  // HTTP: the reachability check.
  const root = await t.httpGet(t.env.url);
  checkEqual("GET / answers 200 \"true\"", [root.status, root.body], [200, "true"]);

  const a = new t.Client("Alice");
  await a.connect();

  // "VC": "VCR" then "CONFIG" naming the tag back, each tag of the catalogue.
  for (const ne of ["SP", "OM", "LB"]) {
    a.send("VC", { cv: "1.0", ne });
    const vcr = await a.next("VCR");
    const config = await a.next("CONFIG");
    check(`"VCR" comes before "CONFIG" (ne ${ne})`, a.inbox.indexOf(vcr) < a.inbox.indexOf(config));
    checkFields(`"VCR" (ne ${ne})`, vcr.data, { UPV: "bool", FU: "bool" });
    checkFields(`"CONFIG" (ne ${ne})`, config.data, { URL: "text", COLLECT_COINS: "text", MM: "text", MMN: "text", ne: "text" });
    checkEqual(`"CONFIG" repeats the tag of "VC" (${ne})`, textOf(config.data && config.data.ne), ne);
    const d = config.data || {};
    const mm = /^"*true"*$/i.test(textOf(d.MM) || "");
    const mmn = /^"*true"*$/i.test(textOf(d.MMN) || "");
    checkEqual(`"CONFIG" outside maintenance has MM and MMN false (ne ${ne})`, [mm, mmn], [false, false]);
    checkEqual(`"VCR" for the current version advises nothing (ne ${ne})`, [boolOf(vcr.data && vcr.data.UPV), boolOf(vcr.data && vcr.data.FU)], [false, false]);
  }

  // "SP": a new guest gets a fresh record with the start balance and a due bonus.
  const spr = await a.signIn("SP", { un: "Alice", pp: "12" });
  checkFields("\"SPR\"", spr, { UserId: "text", ult: "text", un: "text", pp: "text", coins: "int", dab: "bool", COLLECT_COINS: "text", BONUS_DAY: "text", video: "object" });
  check("\"SPR\" UserId is a usable id", /^[A-Za-z0-9_-]{1,64}$/.test(textOf(spr.UserId) || ""), spr.UserId);
  checkEqual("\"SPR\" of a new guest", [textOf(spr.ult), textOf(spr.un), textOf(spr.pp), intOf(spr.coins), boolOf(spr.dab), intOf(spr.BONUS_DAY)],
    ["Guest", "Alice", "12", t.rules.startCoins, true, 1]);
  checkVideo("\"SPR\"", spr.video);

  // The same device signs in again: same user, name and picture updated.
  const again = await a.signIn("SP", { un: "  Alice B  ", pp: "3" });
  checkEqual("a second sign-in from the device finds the same user", textOf(again.UserId), a.id);
  checkEqual("the name is trimmed and the picture updated", [textOf(again.un), textOf(again.pp)], ["Alice B", "3"]);

  // Names are text, stored as given: quotes and SQL, letters beyond ASCII, 20 characters that
  // take more than 20 bytes.
  for (const name of ["Bob'); DROP TABLE--", "Zoë \"café\" 🎲", "ü".repeat(20), "🎲".repeat(20)]) {
    const r = await a.signIn("SP", { un: name, pp: "3" });
    checkEqual(`the name ${JSON.stringify(name)} is kept as it is`, textOf(r.un), name);
  }
  await a.signIn("SP", { un: "Alice B", pp: "3" });

  // Bad forms change nothing: a name that is blank once cleaned, an avatar outside 1-30.
  for (const [label, form] of [["an empty name", { un: "   " }], ["a name of bidi isolates and controls", { un: "\u2067 \u0007\u2069" }], ["avatar 31", { pp: "31" }], ["avatar 0", { pp: "0" }], ["a name of 21 characters", { un: "x".repeat(21) }], ["21 characters beyond ASCII", { un: "ü".repeat(21) }], ["a broken surrogate", { un: "Al\ud800ice" }], ["no name", { un: undefined }]]) {
    a.send("SP", Object.assign({ ult: "Guest", sno: a.sno, det: "Linux", device: "contract", un: "Alice B", pp: "3" }, form));
    const seen = await a.barrier();
    const r = seen.find((m) => m.en === "SPR");
    check(`a sign-in with ${label} keeps the stored name and picture`, !r || (textOf(r.data.un) === "Alice B" && textOf(r.data.pp) === "3"), r && r.data);
  }

  // "OM": the same record for online play.
  const omr = await a.signIn("OM", { un: "Alice B", pp: "3" });
  checkFields("\"OMR\"", omr, { UserId: "text", ult: "text", un: "text", pp: "text", coins: "int", dab: "bool", COLLECT_COINS: "text", BONUS_DAY: "text", video: "object" });
  checkEqual("\"OMR\" names the same user", textOf(omr.UserId), a.id);
  checkVideo("\"OMR\"", omr.video);

  // "LB": the top ten, the user's own entry (strict), the rank.
  const b = await t.signedIn("Bob");
  a.send("LB", [""]);
  const lbr = (await a.next("LBR")).data || {};
  checkFields("\"LBR\"", lbr, { top10: "array", user: "object", rank: "int" });
  t.checkJsonTypes("\"LBR\"", lbr, { top10: ["object"], user: "object", rank: "integer" });
  checkRecord("\"LBR\" user", lbr.user, t.kUserInfo);
  checkEqual("\"LBR\" user is the signed-in user, with the balance", [textOf(lbr.user && lbr.user._id), intOf(lbr.user && lbr.user.coins)], [a.id, t.rules.startCoins]);
  const rows = Array.isArray(lbr.top10) ? lbr.top10 : [];
  check("\"LBR\" top10 has at most ten rows", rows.length <= 10 && rows.length >= 2, rows.length);
  rows.forEach((row, i) => checkFields(`"LBR" row ${i + 1}`, row, { _id: "text", un: "text", pp: "text", coins: "int" }));
  check("\"LBR\" rows are best first", rows.every((row, i) => i === 0 || intOf(rows[i - 1].coins) >= intOf(row.coins)), rows.map((r) => r.coins));
  const mine = rows.findIndex((row) => textOf(row._id) === a.id);
  check("\"LBR\" rank is the user's row in the list", mine < 0 || intOf(lbr.rank) === mine + 1, { rank: lbr.rank, row: mine + 1 });
  // Equal balances: the earlier account ranks first.
  const ia = rows.findIndex((row) => textOf(row._id) === a.id);
  const ib = rows.findIndex((row) => textOf(row._id) === b.id);
  check("equal balances rank the earlier account first", ia >= 0 && ib >= 0 && ia < ib, { alice: ia, bob: ib });
  checkEqual("the top ten lists people only (no house, no robot)", rows.map((row) => textOf(row._id)).sort(), [a.id, b.id].sort());

  // Beyond the top ten: ten more people with the same balance rank by account age.
  const more = [];
  for (let i = 1; i <= 10; i++) more.push(await t.signedIn(`Guest${i}`));
  const lastOne = more[more.length - 1];
  lastOne.send("LB", [""]);
  const far = (await lastOne.next("LBR")).data || {};
  checkEqual("the top ten of twelve equal balances, earliest accounts first", (far.top10 || []).map((row) => textOf(row._id)), [a.id, b.id, ...more.slice(0, 8).map((c) => c.id)]);
  checkEqual("the rank of a user outside the top ten", intOf(far.rank), 12);
  checkEqual("the own entry of a user outside the top ten", textOf(far.user && far.user._id), lastOne.id);
  for (const c of more) c.close();

  // "DUP": another user's profile; an unknown id or one that is no id text gets a blank profile,
  // so the profile panel never shows the one asked for before.
  a.send("DUP", { UserId: b.id });
  const dupr = (await a.next("DUPR")).data || {};
  checkFields("\"DUPR\"", dupr, { userInfo: "object" });
  const info = dupr.userInfo || {};
  checkFields("\"DUPR\" userInfo", info, { _id: "text", un: "text", pp: "text", coins: "int", result: "object" });
  checkEqual("\"DUPR\" is Bob's profile", [textOf(info._id), textOf(info.un), intOf(info.coins)], [b.id, "Bob", t.rules.startCoins]);
  checkRecord("\"DUPR\" result", info.result, t.kResult);
  checkEqual("\"DUPR\" result of a new user", info.result && [intOf(info.result.win), intOf(info.result.lose), intOf(info.result.tie)], [0, 0, 0]);
  for (const data of [{ UserId: "no-such-user" }, { UserId: 987654321 }, { UserId: "" }, {}, [""]]) {
    b.send("DUP", data);
    const seen = await b.barrier();
    const id = data.UserId === "no-such-user" ? "no-such-user" : "";
    const blank = { userInfo: { _id: id, un: "", pp: "", coins: 0, result: { win: 0, lose: 0, tie: 0 } } };
    checkEqual(`"DUP" ${JSON.stringify(data)} gets a blank profile`, seen.map((m) => [m.en, m.data]), [["DUPR", blank]]);
    const shown = seen.length === 1 && seen[0].data && seen[0].data.userInfo;
    checkRecord("the blank profile's result, as the client maps it", shown && shown.result, t.kResult);
  }

  // "VD": the reward-video counters.
  a.send("VD", [null]);
  const vdr = (await a.next("VDR")).data || {};
  checkFields("\"VDR\"", vdr, { video: "object" });
  checkVideo("\"VDR\"", vdr.video || {});
  check("\"VDR\" offers a video to a new user", intOf(vdr.video && vdr.video.videocnt) > 0, vdr.video);

  // "CC": the daily bonus, once per server day, announced by "SPR".
  const bonus = intOf(spr.COLLECT_COINS);
  a.send("CC", [""]);
  const ccr = await a.next("CCR");
  const uc = await a.next("UC");
  check("\"CCR\" comes before its \"UC\"", a.inbox.indexOf(ccr) < a.inbox.indexOf(uc));
  checkFields("\"UC\"", uc.data, { coins: "int" });
  checkEqual("\"CC\" credits the announced bonus", intOf(uc.data && uc.data.coins), t.rules.startCoins + bonus);
  a.send("CC", [""]);
  const second = await a.barrier();
  checkEqual("a second \"CC\" on the same day gets \"CCR\", so the bonus panel closes, and credits nothing", second.map((m) => [m.en, m.data]), [["CCR", {}]]);
  const after = await a.signIn("SP", { un: "Alice B", pp: "3" });
  checkEqual("after collecting, the bonus is no longer due and the balance holds it", [boolOf(after.dab), intOf(after.coins)], [false, t.rules.startCoins + bonus]);

  // "BTC": accepted when the balance covers a room's bet; other bets and bad text get "OUC", which
  // takes the client out of the room panel.
  for (const bet of t.rules.bets) {
    a.send("BTC", { coins: String(bet) });
    const m = await a.next((x) => x.en === "BTCR" || x.en === "OUC");
    checkEqual(`"BTC" ${bet} with ${t.rules.startCoins + bonus} coins`, m.en, "BTCR");
  }
  for (const data of [{ coins: "123" }, { coins: "abc" }, { coins: "" }, { coins: -100 }, {}, [""]]) {
    b.send("BTC", data);
    const seen = await b.barrier();
    checkEqual(`"BTC" ${JSON.stringify(data)} is refused with "OUC"`, seen.map((m) => [m.en, m.data]), [["OUC", {}]]);
  }

  // "HOME" and "BL" outside a match need no answer.
  a.send("HOME", [null]);
  a.send("BL", [""]);
  checkEqual("\"HOME\" and \"BL\" outside a match get no answer", (await a.barrier()).map((m) => m.en), []);

  // A social sign-in with no token verifier configured is refused, without a record.
  t.secret("token-xyz-catalogue");
  const s = new t.Client("Sam");
  await s.connect();
  s.send("SP", { ult: "FB", sno: s.sno, det: "Linux", device: "contract", email: "sam@example.com", name: "Sam", gender: "", fId: "10001", at: "token-xyz-catalogue" });
  s.send("VC", { cv: "1.0", ne: "SP" });
  await s.next("CONFIG");
  checkEqual("a social sign-in without a verifier gets no record", s.inbox.filter((x) => x.en === "SPR").length, 0);

  // Sign-in forms that name no usable account get no record: an unknown login type, no device
  // id, an empty one, one of 10 000 characters.
  const z = new t.Client("Zed");
  await z.connect();
  for (const form of [{ ult: "Admin" }, { sno: undefined }, { sno: "" }, { sno: "x".repeat(10000) }, { ult: 1 }]) {
    z.send("SP", Object.assign({ ult: "Guest", sno: z.sno, det: "Linux", device: "contract", un: "Zed", pp: "5" }, form));
    z.send("VC", { cv: "1.0", ne: "SP" });
    const done = await z.next("CONFIG");
    checkEqual(`a sign-in with ${JSON.stringify(form).slice(0, 40)} gets no record`, z.takeBefore(done).map((x) => x.en), ["VCR"]);
  }

  // Names are stored as they are shown to everyone: without control characters, bidi overrides
  // and isolates, or tag characters (a socket of its own: the rate limit counts every request).
  const n = await t.signedIn("Nia");
  for (const [sent, stored] of [["Al\u0007ice", "Alice"], ["\u2067abc\u2069", "abc"], ["\u202eecilA", "ecilA"], ["Ann\u{E0001}\u{E0041}\u{E007F}", "Ann"], ["Ann\tLee", "Ann Lee"]]) {
    const r = await n.signIn("SP", { un: sent, pp: "3" });
    checkEqual(`the name ${JSON.stringify(sent)} is stored as ${JSON.stringify(stored)}`, textOf(r.un), stored);
  }
  n.close();

  // Requests before sign-in are not served and hurt nothing; each one a screen waits on gets a
  // "CONFIG" naming the sign-in that mends it ("OM" from the lobby, "SP" elsewhere). A move gets
  // nothing: there is no match to answer it in.
  const c = new t.Client("Carol");
  await c.connect();
  for (const [en, data] of [["BTC", { coins: "100" }], ["WR", { coins: 100, boardSize: "[7,7]" }], ["CC", [""]], ["VD", [null]], ["LB", [""]], ["MOU", { cellIndex: "[0,0]", cellType: "S" }]]) c.send(en, data);
  c.send("VC", { cv: "1.0", ne: "" });
  const closing = await c.next((m) => m.en === "CONFIG" && m.data && m.data.ne === "");
  checkEqual("requests before sign-in are asked to sign in", c.takeBefore(closing).filter((m) => m.en !== "VCR").map((m) => [m.en, m.data && m.data.ne]), [["CONFIG", "OM"], ["CONFIG", "OM"], ["CONFIG", "SP"], ["CONFIG", "SP"], ["CONFIG", "SP"]]);

  // Malformed requests are ignored and leave the socket and everyone else unaffected.
  const junk = [
    ["an object instead of text", [{ en: "LB", data: [""] }]],
    ["text that is not JSON", ["{not json"]],
    ["JSON that is not an object", ["[1,2,3]"]],
    ["no \"en\"", [JSON.stringify({ data: {} })]],
    ["an \"en\" that is not text", [JSON.stringify({ en: 5, data: {} })]],
    ["an unknown \"en\"", [JSON.stringify({ en: "NOPE", data: {} })]],
    ["an \"en\" in other letter case", [JSON.stringify({ en: "lb", data: [""] })]],
    ["\"SP\" with data of the wrong shape", [JSON.stringify({ en: "SP", data: "Guest" })]],
    ["\"MOU\" outside a match", [JSON.stringify({ en: "MOU", data: { cellIndex: "[0,0]", cellType: "S" } })]],
    ["a number", [42]],
    ["no argument", []],
    ["a large request", [JSON.stringify({ en: "NOPE", data: { pad: "x".repeat(12000) } })]],
  ];
  const m = await t.signedIn("Mallory");
  for (const [label, args] of junk) {
    m.sendRaw(...args);
    const seen = await m.barrier();
    checkEqual(`a request with ${label} is ignored`, seen.map((x) => x.en), []);
  }
  check("the socket stays connected through malformed requests", !m.disconnected, m.disconnected);

  // A flood from one socket is cut off by the rate limit (burst 40, 20 a second); others are
  // served as before.
  const e = await t.signedIn("Eve");
  for (let i = 0; i < 120; i++) e.send("LB", [""]);
  await e.waitDisconnected(1500);
  const answered = e.inbox.filter((x) => x.en === "LBR").length;
  t.note("a flood of 120 requests: answers, and the socket's fate", { answered, disconnected: e.disconnected });
  check("a flood of requests is cut off by the rate limit", answered > 0 && answered <= 60, answered);
  b.send("LB", [""]);
  await b.next("LBR");

  // An oversize request (over 16 KB) is not served; it may cost its sender the socket, never
  // anyone else.
  const d = await t.signedIn("Dave");
  d.sendRaw(JSON.stringify({ en: "LB", data: { pad: "x".repeat(20000) } }));
  d.send("VC", { cv: "1.0", ne: "SP" });
  const config = await d.maybeNext("CONFIG", 5000);
  if (config) checkEqual("an oversize request is ignored", d.takeBefore(config).map((x) => x.en), ["VCR"]);
  else check("an oversize request closes its sender's socket", !!d.disconnected, d.disconnected);
  b.send("LB", [""]);
  await b.next("LBR");
  check("an oversize request from one client leaves the others served", !b.disconnected, b.disconnected);
  t.note("the sender of an oversize request was disconnected", d.disconnected);

  // The ad network's callback: verified, paid once per view, pushed as "SVDR" and "UC".
  const before = intOf(after.coins);
  const paid = await t.adCallback(a.id, "view-1");
  checkEqual("a signed callback is answered 200 ok", [paid.status, paid.stdout.split("\n")[1]], [200, "ok"]);
  const svdr = await a.next("SVDR");
  checkFields("\"SVDR\"", svdr.data, { video: "object" });
  checkVideo("\"SVDR\"", (svdr.data && svdr.data.video) || {});
  checkEqual("\"SVDR\" counts the watched video", intOf(svdr.data.video.videocnt), intOf(vdr.video.videocnt) - 1);
  const vcoins = intOf(svdr.data.video.vcoins);
  const credited = await a.next("UC");
  checkEqual("the video pays its coins", intOf(credited.data && credited.data.coins), before + vcoins);
  const replay = await t.adCallback(a.id, "view-1");
  checkEqual("a replayed callback is answered 200 ok", replay.status, 200);
  const bad = await t.adCallback(a.id, "view-2", ["--bad-sig"]);
  checkEqual("a callback with a bad signature is refused 403", bad.status, 403);
  for (const query of ["user=&event=e1&sig=00", "event=e1&sig=00", `user=${a.id}&event=bad%20id&sig=00`, `user=${a.id}&event=${"e".repeat(65)}&sig=00`, `user=${a.id}&event=e1`]) {
    const r = await t.httpGet(`${t.env.url.replace(/\/$/, "")}/adcallback?${query}`);
    checkEqual(`a callback "${query.slice(0, 40)}" is refused 400`, r.status, 400);
  }
  checkEqual("replays and refusals pay nothing", (await a.barrier()).filter((m) => m.en === "UC" || m.en === "SVDR").map((m) => m.data), []);
  // One live socket per user: signed in again elsewhere, the user's pushes go to the new socket.
  // Sign-ins from one device at the same moment find one user.
  const twins = [];
  for (let i = 0; i < 4; i++) {
    const c = new t.Client("Twin");
    await c.connect();
    c.sno = `${a.sno}-twin`;
    twins.push(c);
  }
  for (const c of twins) c.send("SP", { ult: "Guest", sno: c.sno, det: "Linux", device: "contract", un: "Twin", pp: "4" });
  const twinIds = (await Promise.all(twins.map((c) => c.next("SPR")))).map((r) => textOf(r.data.UserId));
  checkEqual("simultaneous sign-ins from one device find one user", new Set(twinIds).size, 1);
  const [oldSocket, newSocket] = [twins[0], twins[3]];
  await newSocket.signIn("SP", { un: "Twin", pp: "4" });
  checkEqual("a callback for the user signed in elsewhere is paid", (await t.adCallback(twinIds[0], "twin-view")).status, 200);
  await newSocket.next("SVDR");
  oldSocket.send("VC", { cv: "1.0", ne: "SP" });
  const oldConfig = await oldSocket.next("CONFIG");
  checkEqual("the socket the user left gets none of the user's pushes", oldSocket.takeBefore(oldConfig).map((x) => x.en).filter((en) => en !== "VCR"), []);

  // The slots run out: the callback after the last slot is refused 409 and pays nothing.
  let left = intOf(svdr.data.video.videocnt);
  for (let i = 0; left > 0 && i < 20; i++) {
    const r = await t.adCallback(a.id, `view-more-${i}`);
    check(`callback ${i + 2} is paid while slots are left`, r.status === 200, r.status);
    const s = await a.next("SVDR");
    left = intOf(s.data.video.videocnt);
  }
  const full = await t.adCallback(a.id, "view-over");
  checkEqual("a callback with no slot left is refused 409", full.status, 409);
  const afterVideos = await t.balanceOf(a);
  a.send("VD", [null]);
  const last = (await a.next("VDR")).data;
  checkEqual("no slot left: \"VDR\" offers none", intOf(last.video.videocnt), 0);
  check("no slot left: \"VDR\" counts down to the next one, within the window", Number(textOf(last.video.nextvideo)) > 0 && Number(textOf(last.video.nextvideo)) <= 3 * 3600, last.video);
  t.note("balance after the videos", afterVideos);
});

