// The official Socket.IO server, as a peer for the C++ client's conformance tests.
//
// Usage: node client-peer-server.js '{"pingInterval":200,"pingTimeout":400,"maxHttpBufferSize":10000,
//                                      "tls":{"key":"key.pem","cert":"cert.pem"}}'
// Every option is optional ("path" too: the Socket.IO path). Listens on an ephemeral port and prints it as the first stdout line.
//
// Behaviours, by the event the client emits:
//   echo ...args     -> emits "echo" with the same arguments
//   inspect ...args  -> emits "inspected" with JSON.stringify(args) and the typeof of each argument
//   size text        -> emits "size" with the UTF-8 byte length of text
//   whoami           -> emits "whoami" with {socketId, engineId}
//   ordered          -> emits "ordered" with an object whose keys are not sorted, and unicode text
//   kick             -> server-side disconnect of the socket (the client sees "io server disconnect")
//   raw text         -> sends text as one Engine.IO message, a Socket.IO packet as it stands
//   exit             -> the process exits at once (the client sees the transport close)
// With "heartbeats": true, every pong the server receives is reported to the client as a
// "heartbeat" event carrying the running count.
// Every namespace connect is also reported on stdout as "connect <socketId>", every disconnect
// as "disconnect <reason>", so a test can see the server's view.
"use strict";

const fs = require("fs");
const http = require("http");
const https = require("https");
const { Server } = require("socket.io");

const options = process.argv[2] ? JSON.parse(process.argv[2]) : {};

const httpServer = options.tls
  ? https.createServer({ key: fs.readFileSync(options.tls.key), cert: fs.readFileSync(options.tls.cert) })
  : http.createServer();

const io = new Server(httpServer, {
  transports: ["websocket"],
  path: options.path ?? "/socket.io",
  pingInterval: options.pingInterval ?? 25000,
  pingTimeout: options.pingTimeout ?? 20000,
  maxHttpBufferSize: options.maxHttpBufferSize ?? 1e6,
  connectTimeout: options.connectTimeout ?? 45000,
});

io.on("connection", (socket) => {
  console.log(`connect ${socket.id}`);
  socket.on("disconnect", (reason) => console.log(`disconnect ${reason}`));
  if (options.heartbeats) {
    let beats = 0;
    socket.conn.on("heartbeat", () => socket.emit("heartbeat", ++beats));
  }
  socket.on("echo", (...args) => socket.emit("echo", ...args));
  socket.on("inspect", (...args) => socket.emit("inspected", JSON.stringify(args), args.map((a) => typeof a)));
  socket.on("size", (text) => socket.emit("size", Buffer.byteLength(String(text), "utf8")));
  socket.on("whoami", () => socket.emit("whoami", { socketId: socket.id, engineId: socket.conn.id }));
  socket.on("ordered", () =>
    socket.emit("ordered", { z: 1, a: 2, m: { y: true, b: null, k: [3, { q: "r", c: "d" }] } }, "h\u00e9 \u65e5\u672c \u{1F600}"));
  socket.on("kick", () => socket.disconnect());
  socket.on("raw", (text) => socket.conn.write(String(text)));
  socket.on("exit", () => process.exit(0));
});

httpServer.listen(0, "127.0.0.1", () => {
  console.log(String(httpServer.address().port));
});

// The test closes our stdin (or dies): leave with it.
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
