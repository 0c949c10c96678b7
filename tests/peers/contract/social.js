// Social sign-in on a server started with --trust-social (development: no token verifier). The
// social form finds or creates the user by the social account, on any device; the access token
// is never logged.
"use strict";

const t = require("./lib");
const { check, checkEqual, checkFields, textOf, intOf } = t;

function socialForm(client, fields = {}) {
  return Object.assign({ ult: "FB", sno: client.sno, det: "Linux", device: "contract", email: "sam@example.com", name: "Sam", gender: "male", fId: "fb-20001", at: "at-secret-1" }, fields);
}

t.run(async () => {
  t.secret("at-secret-1");
  t.secret("at-secret-2");
  const phone = new t.Client("Sam");
  await phone.connect();
  phone.send("SP", socialForm(phone));
  const spr = (await phone.next("SPR")).data;
  checkFields("\"SPR\" of a social user", spr, { UserId: "text", ult: "text", un: "text", pp: "text", coins: "int", dab: "bool", COLLECT_COINS: "text", BONUS_DAY: "text", video: "object" });
  checkEqual("\"SPR\" of a new social user", [textOf(spr.ult), textOf(spr.un), intOf(spr.coins)], ["FB", "Sam", t.rules.startCoins]);
  const id = textOf(spr.UserId);

  // The same social account from another device is the same user; another account is not.
  const tablet = new t.Client("Sam");
  await tablet.connect();
  tablet.send("OM", socialForm(tablet, { at: "at-secret-2" }));
  const omr = (await tablet.next("OMR")).data;
  checkEqual("the social account on another device is the same user", textOf(omr.UserId), id);
  const other = new t.Client("Ann");
  await other.connect();
  other.send("SP", socialForm(other, { fId: "fb-20002", name: "Ann" }));
  const ann = (await other.next("SPR")).data;
  check("another social account is another user", textOf(ann.UserId) !== id, ann.UserId);
  // A guest on the device the social user used is a separate account.
  const guest = await t.signedIn("Gus");
  guest.sno = phone.sno;
  const g = await guest.signIn("SP", { sno: phone.sno, un: "Gus" });
  check("a guest on the same device is not the social user", textOf(g.UserId) !== id, g.UserId);

  // A social form without its account id is refused.
  const anon = new t.Client("Anon");
  await anon.connect();
  anon.send("SP", socialForm(anon, { fId: "" }));
  anon.send("VC", { cv: "1.0", ne: "SP" });
  await anon.next("CONFIG");
  checkEqual("a social form without its account id gets no record", anon.inbox.filter((m) => m.en === "SPR").length, 0);
});
