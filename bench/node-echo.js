#!/usr/bin/env node
// The official socket.io server doing what our sio-echo does, for bench/run-echo: "req" with one
// JSON text is answered by "res" with the parsed value (invalid JSON: nothing, logged), every other
// event goes back as it came, GET / answers "true". WebSocket only, the official defaults
// otherwise. Prints "listening on <port>" first.
"use strict";

const http = require("http");
const path = require("path");

const peers = path.join(__dirname, "..", "tests", "peers");
const { Server } = require(require.resolve("socket.io", { paths: [peers] }));

const port = Number(process.argv[2] || 0);
const httpServer = http.createServer((req, res) => {
  if (req.method === "GET" && req.url === "/") {
    res.writeHead(200, { "Content-Type": "text/plain" });
    res.end("true");
  } else {
    res.writeHead(404, { "Content-Type": "text/plain" });
    res.end("Not Found");
  }
});
const io = new Server(httpServer, { transports: ["websocket"] });

io.on("connection", (socket) => {
  socket.on("req", (text) => {
    if (typeof text !== "string") {
      console.error("node-echo: req wants one text argument");
      return;
    }
    let value;
    try {
      value = JSON.parse(text);
    } catch (err) {
      console.error("node-echo: req text is not JSON");
      return;
    }
    socket.emit("res", value);
  });
  socket.onAny((event, ...args) => {
    if (event !== "req") socket.emit(event, ...args);
  });
});

httpServer.listen(port, "127.0.0.1", () => {
  console.log(`listening on ${httpServer.address().port}`);
});
