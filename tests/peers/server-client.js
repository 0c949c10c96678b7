#!/usr/bin/env node
// The official socket.io-client, driven by our server's conformance tests.
//
//   node server-client.js PORT [OPTIONS_JSON]
//
// OPTIONS_JSON: {"secure": bool, "nsp": "/", "auth": {...}}. It connects once over WebSocket only,
// without reconnection, and writes what it sees to stdout as one JSON object per line:
//   {"ev":"connect","id":…,"engineId":…}  {"ev":"connect_error","message":…}
//   {"ev":"disconnect","reason":…,"code":…}  {"ev":"event","name":…,"args":[…]}  {"ev":"ping"}
// ("code": the WebSocket close code the transport ended with, when it ended with one)
//   {"ev":"ack","event":…,"args":[…]}
// Binary values are written as {"$binary": "<hex>"}. It reads commands, one JSON object a line,
// from stdin:
//   {"op":"emit","event":…,"args":[…]}      {"op":"emitAck","event":…,"args":[…]}
//   {"op":"emitRepeat","event":…,"char":"x","count":N}   (one string argument of N chars)
//   {"op":"emitBinary","event":…,"hex":"00ff"}            {"op":"disconnect"}   {"op":"connect"}
//   {"op":"sendRaw","text":…}   (the text as one Engine.IO message: a Socket.IO packet as it stands)
//   {"op":"sendRaw","hex":"00ff"}   (those bytes as one binary frame)
// and exits when stdin ends.
"use strict";

const readline = require("readline");
const { io } = require("socket.io-client");

const port = Number(process.argv[2]);
const options = JSON.parse(process.argv[3] || "{}");
const scheme = options.secure ? "https" : "http";
const socket = io(`${scheme}://127.0.0.1:${port}${options.nsp || "/"}`, {
  transports: ["websocket"],
  reconnection: false,
  rejectUnauthorized: false,
  auth: options.auth,
});

function encode(value) {
  return JSON.stringify(value, (key, v) => {
    if (v && v.type === "Buffer" && Array.isArray(v.data)) return { $binary: Buffer.from(v.data).toString("hex") };
    return v;
  });
}

function report(object) {
  process.stdout.write(encode(object) + "\n");
}

socket.on("connect", () => report({ ev: "connect", id: socket.id, engineId: socket.io.engine.id }));
socket.on("connect_error", (err) => report({ ev: "connect_error", message: err.message }));
socket.on("disconnect", (reason, details) => report({ ev: "disconnect", reason, code: details?.context?.code }));
socket.onAny((name, ...args) => report({ ev: "event", name, args }));
socket.io.on("ping", () => report({ ev: "ping" }));

const commands = readline.createInterface({ input: process.stdin });
commands.on("line", (line) => {
  if (!line.trim()) return;
  const command = JSON.parse(line);
  switch (command.op) {
    case "emit":
      socket.emit(command.event, ...(command.args || []));
      break;
    case "emitAck":
      socket.emit(command.event, ...(command.args || []), (...args) => report({ ev: "ack", event: command.event, args }));
      break;
    case "emitRepeat":
      socket.emit(command.event, command.char.repeat(command.count));
      break;
    case "emitBinary":
      socket.emit(command.event, Buffer.from(command.hex, "hex"));
      break;
    case "disconnect":
      socket.disconnect();
      break;
    case "connect":
      socket.connect();
      break;
    case "sendRaw":
      socket.io.engine.write(command.hex !== undefined ? Buffer.from(command.hex, "hex") : command.text);
      break;
    default:
      report({ ev: "error", message: `unknown command ${command.op}` });
  }
});
commands.on("close", () => process.exit(0));
