#!/usr/bin/env node
// The ad network, simulated: confirms a watched reward video to the game server the way the real
// network does, with a server-to-server callback
//   GET <server>/adcallback?user=<UserId>&event=<eventId>&sig=<hex HMAC-SHA256 of "user=…&event=…">
// signed with the secret the server shares with the network. For tests and for local play (the
// game's video stand-in finishes a view; run this to have the server pay for it).
//
//   node tools/adsim/adsim.js --user USER_ID [--event EVENT_ID] [--url http://127.0.0.1:3050/]
//                             [--secret TEXT | --secret-file FILE | --data DIR] [--bad-sig] [--print-url]
//
// The secret comes from --secret, --secret-file, --data (the server's data folder, whose
// ad.secret the server makes when its config names no secret), or the environment variable
// SOS_AD_SECRET. A
// missing --event gets a fresh random id (one new view); repeating an id repeats a callback, which
// the server must pay only once. --bad-sig sends a signature made with a wrong secret. It prints
// "status <code>" and the body, and exits 0 on 200, 1 on any other answer, 2 on bad use.
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const https = require("https");
const path = require("path");

function usage(message) {
  process.stderr.write(`adsim: ${message}\n`);
  process.exit(2);
}

function readSecret(file) {
  try {
    return fs.readFileSync(file, "utf8").trim();
  } catch (err) {
    return usage(`cannot read the secret: ${err.message}`);
  }
}

function parse(argv) {
  const options = { url: "http://127.0.0.1:3050/" };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${flag} needs a value`);
      return argv[++i];
    };
    switch (flag) {
      case "--url": options.url = value(); break;
      case "--user": options.user = value(); break;
      case "--event": options.event = value(); break;
      case "--secret": options.secret = value(); break;
      case "--secret-file": options.secret = readSecret(value()); break;
      case "--data": options.secret = readSecret(path.join(value(), "ad.secret")); break;
      case "--bad-sig": options.badSig = true; break;
      case "--print-url": options.printUrl = true; break;
      default: usage(`unknown argument ${flag}`);
    }
  }
  if (options.secret === undefined) options.secret = process.env.SOS_AD_SECRET;
  if (!options.user) usage("--user is required");
  if (!options.secret) usage("no secret: give --secret, --secret-file, --data or SOS_AD_SECRET");
  if (!options.event) options.event = `view-${crypto.randomBytes(8).toString("hex")}`;
  return options;
}

// The signed text is exactly "user=<UserId>&event=<eventId>", as sent (ids are [A-Za-z0-9_-]).
function sign(secret, user, event) {
  return crypto.createHmac("sha256", secret).update(`user=${user}&event=${event}`).digest("hex");
}

function callbackUrl(options) {
  const secret = options.badSig ? `${options.secret}-wrong` : options.secret;
  const base = new URL("adcallback", options.url.endsWith("/") ? options.url : `${options.url}/`);
  const query = `user=${encodeURIComponent(options.user)}&event=${encodeURIComponent(options.event)}`;
  return `${base.href}?${query}&sig=${sign(secret, options.user, options.event)}`;
}

function main() {
  const options = parse(process.argv.slice(2));
  const url = callbackUrl(options);
  if (options.printUrl) {
    process.stdout.write(`${url}\n`);
    return;
  }
  const client = url.startsWith("https:") ? https : http;
  const req = client.get(url, { timeout: 5000 }, (res) => {
    let body = "";
    res.setEncoding("utf8");
    res.on("data", (chunk) => (body += chunk));
    res.on("end", () => {
      process.stdout.write(`status ${res.statusCode}\n${body}\n`);
      process.exit(res.statusCode === 200 ? 0 : 1);
    });
  });
  req.on("timeout", () => req.destroy(new Error("no answer within 5 s")));
  req.on("error", (err) => {
    process.stdout.write(`status 0\n${err.message}\n`);
    process.exit(1);
  });
}

if (require.main === module) main();
module.exports = { sign, callbackUrl };
