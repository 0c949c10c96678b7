// sio-cat: a Socket.IO client on standard input and output, for trying a server by hand or from
// a script. Each input line `EVENT JSON...` emits EVENT with the whitespace-separated JSON values
// as its arguments; each event received is printed as one JSON line, and so are connect and
// disconnect. End of input closes the connection; the process exits after the disconnect line.
//
//   sio-cat [--insecure] [--ca FILE] [--path PATH] URL
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <nlohmann/json.hpp>

#include "sio/client/Manager.hpp"
#include "sio/codec/JsonText.hpp"

namespace {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

void PrintLine(const Json& line) {
  // As the peers write JSON: a lone surrogate in a string comes out as its escape, not replaced.
  std::cout << sio::DumpJson(line) << '\n' << std::flush;
}

void PrintError(const std::string& message) { std::cerr << "sio-cat: " << message << '\n' << std::flush; }

// Splits `EVENT JSON...`; an error message when the arguments are not a sequence of JSON values.
std::optional<std::string> ParseLine(const std::string& line, std::string& event, sio::Manager::Args& args) {
  const std::size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = line.find_first_of(" \t\r", start);
  event = line.substr(start, end - start);
  std::string rest = end == std::string::npos ? std::string() : line.substr(end);
  // nlohmann refuses a lone surrogate escape; masked here and restored in each value below.
  const std::optional<std::string> masked = sio::MaskSurrogates(rest);
  std::istringstream in(masked ? *masked : rest);
  while (true) {
    in >> std::ws;
    if (in.peek() == std::char_traits<char>::eof()) break;
    Json value;
    try {
      in >> value;
    } catch (const Json::exception& e) {
      return std::string("bad JSON argument: ") + e.what();
    }
    if (masked) sio::UnmaskSurrogates(value);
    args.push_back(std::move(value));
  }
  return std::nullopt;
}

// Feeds standard input, line by line, without blocking the io_context: a stream descriptor when
// fd 0 is a pipe or a terminal; a regular file cannot be polled, but reading it never blocks.
class StdinReader {
 public:
  StdinReader(asio::io_context& io, std::function<void(std::string)> onLine, std::function<void()> onEnd)
      : io_(io), descriptor_(io), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {}

  void Start() {
    boost::system::error_code ec;
    const int fd = ::dup(STDIN_FILENO);
    if (fd >= 0) descriptor_.assign(fd, ec);
    if (fd < 0 || ec) {
      if (fd >= 0) ::close(fd);
      asio::post(io_, [this] { ReadFile(); });
      return;
    }
    ReadPipe();
  }

  void Stop() {
    boost::system::error_code ec;
    descriptor_.close(ec);
    stopped_ = true;
  }

 private:
  void ReadPipe() {
    asio::async_read_until(descriptor_, buffer_, '\n', [this](boost::system::error_code ec, std::size_t bytes) {
      if (stopped_) return;
      if (ec) {
        // A last line without its newline still counts.
        if (buffer_.size() > 0) onLine_(std::string(asio::buffers_begin(buffer_.data()), asio::buffers_end(buffer_.data())));
        return onEnd_();
      }
      std::string line(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + static_cast<long>(bytes) - 1);
      buffer_.consume(bytes);
      onLine_(std::move(line));
      if (!stopped_) ReadPipe();
    });
  }

  void ReadFile() {
    std::string line;
    // One line per turn of the io_context, so the connection keeps being served.
    if (!stopped_ && std::getline(std::cin, line)) {
      onLine_(std::move(line));
      asio::post(io_, [this] { ReadFile(); });
      return;
    }
    if (!stopped_) onEnd_();
  }

  asio::io_context& io_;
  asio::posix::stream_descriptor descriptor_;
  asio::streambuf buffer_;
  std::function<void(std::string)> onLine_;
  std::function<void()> onEnd_;
  bool stopped_ = false;
};

int Usage() {
  std::cerr << "usage: sio-cat [--insecure] [--ca FILE] [--path PATH] URL\n"
               "  each input line: EVENT [JSON ...]   e.g.  req \"{\\\"en\\\":\\\"SPR\\\"}\"\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sio::ManagerOptions options;
  std::string url;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--insecure") {
      options.tlsVerify = false;
    } else if (arg == "--ca" && i + 1 < argc) {
      options.caFile = argv[++i];
    } else if (arg == "--path" && i + 1 < argc) {
      options.path = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && url.empty()) {
      url = arg;
    } else {
      return Usage();
    }
  }
  if (url.empty()) return Usage();

  asio::io_context io;
  sio::Manager client(io, url, options);
  bool inputEnded = false;
  int exitCode = 0;

  StdinReader reader(
      io,
      [&](std::string line) {
        std::string event;
        sio::Manager::Args args;
        if (auto error = ParseLine(line, event, args)) return PrintError(*error);
        if (!event.empty()) client.Emit(event, args);  // refusals arrive through OnError
      },
      [&] {
        inputEnded = true;
        // Still opening: what was typed is buffered and goes out once connected; close then.
        if (client.State() == sio::ConnectionState::Open) client.Close();
      });

  client.OnConnect = [&] {
    PrintLine({{"event", "connect"}, {"id", client.Id()}});
    if (inputEnded) client.Close();
  };
  client.OnAny = [&](const std::string& event, const sio::Manager::Args& args) {
    PrintLine({{"event", event}, {"args", Json(args)}});
  };
  client.OnDisconnect = [&](const std::string& reason) {
    PrintLine({{"event", "disconnect"}, {"reason", reason}});
    if (reason != "io client disconnect" && reason != "io server disconnect") exitCode = 1;
    reader.Stop();
  };
  client.OnError = [&](const std::string& message) {
    PrintError(message);
    if (client.State() == sio::ConnectionState::Closed) {
      // Never connected (or gave up): nothing more will happen.
      exitCode = 1;
      reader.Stop();
    }
  };

  // Asio makes the descriptor non-blocking, and the flag belongs to the terminal or pipe we share
  // with the shell: put it back on the way out.
  const int stdinFlags = ::fcntl(STDIN_FILENO, F_GETFL);
  reader.Start();
  client.Open();
  io.run();
  if (stdinFlags >= 0) ::fcntl(STDIN_FILENO, F_SETFL, stdinFlags);
  return exitCode;
}
