// The client side of the store-outage test, around a lock that keeps the server's store from
// writing:
//   node storefault.js ENV_JSON during   a sign-in gets no answer, while "GET /" and "VC" are
//                                        answered at once: the game thread does not wait for the
//                                        store;
//   node storefault.js ENV_JSON after    once the store is free again, a sign-in is answered.
"use strict";

const t = require("./lib");
const { check, checkEqual } = t;

const phase = process.argv[3];

async function during() {
  const a = new t.Client("Stuck");
  await a.connect();
  a.send("SP", { ult: "Guest", sno: a.sno, det: "Linux", device: "contract", un: "Stuck", pp: "7" });
  const began = Date.now();
  const root = await t.httpGet(t.env.url);
  checkEqual(`"GET /" is answered while the store is out`, [root.status, root.body], [200, "true"]);
  a.send("VC", { cv: "1.0", ne: "SP" });
  const vcr = await a.next("VCR", 2000);
  check(`"VC" is answered at once while the store is out`, Date.now() - began < 2000, { ms: Date.now() - began, vcr: vcr.data });
  // The store gives up on its lock after its busy timeout; the sign-in then fails unanswered.
  const spr = await a.maybeNext("SPR", 6500);
  checkEqual("a sign-in is refused while the store is out", spr, null);
  check("the socket stays connected", !a.disconnected, a.disconnected);
  a.close();
}

async function after() {
  const b = await t.signedIn("Back");
  check("a sign-in is answered once the store is back", typeof b.id === "string" && b.id.length > 0, b.id);
  b.close();
}

const phases = { during, after };
t.run(phases[phase], 30000);
