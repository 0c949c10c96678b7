// sio-echo: a Socket.IO server that answers "req" (one JSON text) with "res" (that value) and
// sends every other event back as it came. GET / answers "true". For the conformance tests and
// the benchmark: with --port 0 its first output line tells the port it got.

#include <charconv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <nlohmann/json.hpp>

#include "sio/server/Server.hpp"

namespace {

struct Arguments {
  sio::ServerOptions options;
  bool ok = true;
};

// The whole text must be one unsigned decimal number: "80x" stops before the end, and "-1", an
// empty text or an overflowing value gives an error code. With max 65535, "70000" returns false
// although out already holds 70000, so use out only on success.
bool ParseNumber(const char* text, unsigned long max, unsigned long& out) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && out <= max;
}

Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    unsigned long number = 0;
    // Each flag takes a value, so a flag standing last is an error.
    if (!value) {
      args.ok = false;
    } else if (flag == "--port" && ParseNumber(value, 65535, number)) {
      args.options.port = static_cast<std::uint16_t>(number);
    } else if (flag == "--bind") {
      args.options.bindAddress = value;
    } else if (flag == "--ping-interval" && ParseNumber(value, 1u << 30, number)) {
      args.options.pingInterval = std::chrono::milliseconds(number);
    } else if (flag == "--ping-timeout" && ParseNumber(value, 1u << 30, number)) {
      args.options.pingTimeout = std::chrono::milliseconds(number);
    } else if (flag == "--max-payload" && ParseNumber(value, 1u << 30, number)) {
      args.options.maxPayload = number;
    } else if (flag == "--io-threads" && ParseNumber(value, 256, number)) {
      args.options.ioThreads = number;
    } else if (flag == "--cert") {
      // Whichever of --cert and --key comes first creates the TLS options; the second must not
      // replace them, or the first path would be lost.
      if (!args.options.tls) args.options.tls.emplace();
      args.options.tls->certificateChainFile = value;
    } else if (flag == "--key") {
      if (!args.options.tls) args.options.tls.emplace();
      args.options.tls->privateKeyFile = value;
    } else {
      // A known flag with a bad number lands here too, because the conversion is part of its
      // condition.
      args.ok = false;
    }
    // Steps over the value; the loop's own increment then reaches the next flag.
    ++i;
  }
  return args;
}

void Serve(sio::ServerSocket& socket) {
  // The handler captures a SocketRef, which is weak, so it does not keep the socket alive.
  socket.On("req", [ref = socket.Ref()](const sio::ServerSocket::Args& args) {
    if (args.size() != 1 || !args[0].is_string()) {
      std::cerr << "sio-echo: req wants one text argument\n";
      return;
    }
    // With exceptions turned off, malformed text such as {"a": comes back as a discarded value
    // instead of throwing out of the handler.
    auto value = nlohmann::ordered_json::parse(args[0].get_ref<const std::string&>(), nullptr, false);
    if (value.is_discarded()) {
      std::cerr << "sio-echo: req text is not JSON\n";
      return;
    }
    sio::ServerSocket::Args reply;
    reply.push_back(std::move(value));
    ref.Emit("res", std::move(reply));
  });
  socket.OnAny([ref = socket.Ref()](const std::string& event, const sio::ServerSocket::Args& args) {
    // Leaves "req" to its own handler, so it is not echoed as well as answered.
    if (event != "req") ref.Emit(event, args);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args = Parse(argc, argv);
  if (!args.ok) {
    std::cerr << "usage: sio-echo [--port N] [--bind ADDRESS] [--ping-interval MS] [--ping-timeout MS]\n"
                 "                [--max-payload BYTES] [--io-threads N] [--cert CHAIN.pem --key KEY.pem]\n";
    return 2;
  }
  boost::asio::io_context io;
  sio::Server server(io, args.options);
  server.OnConnection(Serve);
  server.OnHttp([](const sio::Server::Request& request) {
    if (request.method == "GET" && request.path == "/") return sio::Server::Response{200, "text/plain", "true"};
    return sio::Server::Response{404, "text/plain", "Not Found"};
  });
  try {
    server.Listen();
  } catch (const std::exception& e) {
    std::cerr << "sio-echo: " << e.what() << "\n";
    return 1;
  }
  // std::endl flushes: piped output is buffered, and a parent waiting for the port would otherwise
  // see nothing while run() blocks.
  std::cout << "listening on " << server.Port() << std::endl;

  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](boost::system::error_code, int) { server.Stop(); });
  io.run();
  return 0;
}
