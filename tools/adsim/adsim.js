#!/usr/bin/env node
// The ad network, simulated: confirms a watched reward video to the game server the way the real
// network does, with a server-to-server callback
//   GET <server>/adcallback?user=<UserId>&event=<eventId>&sig=<hex HMAC-SHA256 of "user=…&event=…">
// signed with the secret the server shares with the network. For tests and for local play.
//
// One callback by hand:
//   node tools/adsim/adsim.js --user USER_ID [--event EVENT_ID] [--url http://127.0.0.1:3050/]
//                             [--secret TEXT | --secret-file FILE | --data DIR] [--bad-sig] [--print-url]
// The network itself, for the game's video stand-in (sos --ad-network http://127.0.0.1:PORT/):
//   node tools/adsim/adsim.js --serve [--port 3052] [--port-file FILE] [--url …] [--secret … | --data DIR]
// It listens on 127.0.0.1 only; `GET /view?user=USER_ID&event=EVENT_ID` (what the stand-in sends
// when a rewarded video is watched to the end) sends that view's callback and answers with the
// server's status and body; `GET /` answers 200. It prints "ad network on 127.0.0.1:PORT" once it
// listens (and writes PORT to --port-file), then one line per view, and stops on SIGTERM/SIGINT.
// The secret stays here and in the server: the game never holds it.
//
// The secret comes from --secret, --secret-file, --data (the server's data folder, whose
// ad.secret the server makes when its config names no secret), or the environment variable
// SOS_AD_SECRET. A missing --event gets a fresh random id (one new view); repeating an id repeats a
// callback, which the server must pay only once. --bad-sig sends a signature made with a wrong
// secret. By hand it prints "status <code>" and the body, and exits 0 on 200, 1 on any other
// answer, 2 on bad use.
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
      case "--serve": options.serve = true; break;
      case "--port": options.port = Number(value()); break;
      case "--port-file": options.portFile = value(); break;
      default: usage(`unknown argument ${flag}`);
    }
  }
  if (options.secret === undefined) options.secret = process.env.SOS_AD_SECRET;
  if (options.serve) {
    if (options.port === undefined) options.port = 3052;
    if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) usage("--port wants 0-65535");
  } else if (!options.user) {
    usage("--user is required");
  }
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

// Sends one callback; `done(status, body)` (status 0 when the server did not answer).
function callBack(options, done) {
  const url = callbackUrl(options);
  const client = url.startsWith("https:") ? https : http;
  const req = client.get(url, { timeout: 5000 }, (res) => {
    let body = "";
    res.setEncoding("utf8");
    res.on("data", (chunk) => (body += chunk));
    res.on("end", () => done(res.statusCode, body));
  });
  req.on("timeout", () => req.destroy(new Error("no answer within 5 s")));
  req.on("error", (err) => done(0, err.message));
}

const kId = /^[A-Za-z0-9_-]{1,128}$/;

function serve(options) {
  const server = http.createServer((req, res) => {
    const answer = (status, body) => {
      res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
      res.end(`${body}\n`);
    };
    const url = new URL(req.url, "http://127.0.0.1/");
    if (req.method !== "GET") return answer(405, "GET only");
    if (url.pathname === "/") return answer(200, "ad network simulator");
    if (url.pathname !== "/view") return answer(404, "not found");
    const user = url.searchParams.get("user") || "";
    const event = url.searchParams.get("event") || `view-${crypto.randomBytes(8).toString("hex")}`;
    if (!kId.test(user) || !kId.test(event)) return answer(400, "user and event are [A-Za-z0-9_-] ids");
    callBack({ ...options, user, event }, (status, body) => {
      process.stdout.write(`view ${event} user ${user}: status ${status}\n`);
      // The server's answer, passed on; no answer at all is a gateway failure.
      answer(status === 0 ? 502 : status, body.trim());
    });
  });
  server.on("error", (err) => {
    process.stderr.write(`adsim: cannot listen on 127.0.0.1:${options.port}: ${err.message} (--port moves it)\n`);
    process.exit(1);
  });
  server.listen(options.port, "127.0.0.1", () => {
    const port = server.address().port;
    if (options.portFile) fs.writeFileSync(options.portFile, `${port}\n`);
    process.stdout.write(`ad network on 127.0.0.1:${port}\n`);
  });
  const stop = () => {
    server.close(() => process.exit(0));
    server.closeAllConnections();
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

function main() {
  const options = parse(process.argv.slice(2));
  if (options.serve) return serve(options);
  const url = callbackUrl(options);
  if (options.printUrl) {
    process.stdout.write(`${url}\n`);
    return;
  }
  callBack(options, (status, body) => {
    process.stdout.write(`status ${status}\n${body}\n`);
    process.exit(status === 200 ? 0 : 1);
  });
}

if (require.main === module) main();
module.exports = { sign, callbackUrl };
