/*
 * Turns the argument list into a CommandLine, or into an error with a message saying what stopped
 * the reading. ParseCommandLine hands the list to ReadFlags, which walks it once from left to
 * right, fills the result as it goes and stops at the first thing it cannot accept. A leading
 * "admin" decides which flags are known and lets the remaining words through as a command. Nothing
 * is printed or opened here, and unset options keep their defaults.
 */
#include "server/core/CommandLine.hpp"

#include <charconv>

#include "server/core/ServerConfig.hpp"

namespace server {
namespace {

// The whole text must be one decimal number: "80x" stops short of the end, "-1" does not parse as
// unsigned, and "70000" parses but exceeds 65535, so each gives none.
std::optional<std::uint16_t> Port(const std::string& text) {
  unsigned n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || n > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

}  // namespace

// Kept by hand apart from ReadFlags, so a flag added there has to be added to this text too.
const char* CommandLineUsage() {
  return "usage: sos-server [--port N] [--data DIR] [--config FILE] [--admin-port N] [--trust-social]\n"
         "                  [--store postgres://...] [--redis redis://HOST:PORT[/DB]] [--node-id ID]\n"
         "                  [--tls-cert FILE --tls-key FILE] [--web DIR] [--print-config] [--verbose]\n"
         "       sos-server admin [--data DIR] [--admin-port N] COMMAND ...\n"
         "commands:\n"
         "  maintenance START_IN_SECONDS LENGTH_SECONDS [NOTICE_SECONDS] [TEXT]\n"
         "  maintenance cancel | maintenance show\n"
         "  version LATEST [MINIMUM]\n"
         "  grant USER_ID AMOUNT NOTE [REFERENCE]\n"
         "  user USER_ID\n"
         "  matches\n"
         "  check\n"
         "  metrics\n";
}

namespace {

// The flags one by one; `error` says what stopped it.
std::optional<CommandLine> ReadFlags(const std::vector<std::string>& args, CommandLineError& error) {
  CommandLine line;
  std::size_t i = 0;
  // Only the first argument can choose admin mode, and the flags after it are read under that
  // mode.
  if (!args.empty() && args[0] == "admin") {
    line.mode = CommandLine::Mode::Admin;
    i = 1;
  }
  // A flag given twice keeps its last value.
  for (; i < args.size(); ++i) {
    const std::string& flag = args[i];
    const bool admin = line.mode == CommandLine::Mode::Admin;
    // Moves `i` onto the value, so the loop's own step then lands on the next flag. The value is
    // taken whatever it looks like, even with leading dashes.
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error.message = flag + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (flag == "--help" || flag == "-h") {
      line.mode = CommandLine::Mode::Help;
      return line;
    } else if (flag == "--data") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      line.dataFolder = *v;
    } else if (flag == "--admin-port") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      // The test is whether a port was read, not its value, so 0 is accepted.
      if (!(line.adminPort = Port(*v))) {
        error.message = "--admin-port wants a port number 0-65535";
        return std::nullopt;
      }
    } else if (!admin && flag == "--port") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (!(line.port = Port(*v))) {
        error.message = "--port wants a port number 0-65535";
        return std::nullopt;
      }
    } else if (!admin && flag == "--web") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      line.web = *v;
    } else if (!admin && flag == "--config") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      line.configFile = *v;
    } else if (!admin && flag == "--store") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (!IsStoreUrl(*v)) {
        error.message = "--store wants a postgres:// or postgresql:// URL";
        return std::nullopt;
      }
      line.store = *v;
    } else if (!admin && flag == "--redis") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      line.redis = *v;
    } else if (!admin && flag == "--node-id") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      line.nodeId = *v;
    } else if (!admin && (flag == "--tls-cert" || flag == "--tls-key")) {
      const std::string* v = value();
      if (!v) return std::nullopt;
      (flag == "--tls-cert" ? line.tlsCert : line.tlsKey) = *v;
    } else if (!admin && flag == "--trust-social") {
      line.trustSocial = true;
    } else if (!admin && flag == "--print-config") {
      line.printConfig = true;
    } else if (!admin && flag == "--verbose") {
      line.verbose = true;
    } else if (admin && !flag.starts_with("--")) {
      // The first word without "--" ends the flags: in `admin --data d user u1` it is found at i =
      // 3, and "user", "u1" become the command. Later words go along unread, dashes included.
      line.adminArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    } else {
      error.message = "unknown option " + flag;
      return std::nullopt;
    }
  }
  // Help has returned before this, so `admin --help` needs no command.
  if (line.mode == CommandLine::Mode::Admin && line.adminArgs.empty()) {
    error.message = "admin needs a command";
    return std::nullopt;
  }
  return line;
}

}  // namespace

base::Result<CommandLine, CommandLineError> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineError error;
  // Every empty return of ReadFlags has set the message first.
  if (auto line = ReadFlags(args, error)) return std::move(*line);
  return base::Fail(std::move(error));
}

}  // namespace server
