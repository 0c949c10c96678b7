#include "CommandLine.hpp"

#include <charconv>

namespace app {

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        line.error = argument + " needs a value";
        return false;
      }
      out = arguments[++i];
      return true;
    };
    if (argument == "--headless") {
      line.headless = true;
    } else if (argument == "--drive") {
      line.drive = true;
    } else if (argument == "--verbose") {
      line.verbose = true;
    } else if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--data-dir") {
      if (!value(line.dataDir)) return line;
    } else if (argument == "--assets") {
      if (!value(line.assetsDir)) return line;
    } else if (argument == "--seed") {
      std::string text;
      if (!value(text)) return line;
      std::uint32_t seed = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (error != std::errc() || end != text.data() + text.size()) {
        line.error = "--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"";
        return line;
      }
      line.seed = seed;
    } else {
      line.error = "unknown argument \"" + argument + "\"";
      return line;
    }
  }
  return line;
}

const char* CommandLine::Usage() {
  return "usage: sos --headless [--drive] [--data-dir DIR] [--assets DIR] [--seed N] [--verbose]\n"
         "  --headless       run the game with no window (the only mode of this build)\n"
         "  --drive          read one command per line on standard input, answer each with one JSON line\n"
         "  --data-dir DIR   folder of the preference store and the game's files (default: memory only)\n"
         "  --assets DIR     the game's assets folder (default: the one the game was built from)\n"
         "  --seed N         seed the game's random source, so a run replays exactly\n"
         "  --verbose        also print debug log lines on standard error\n";
}

}  // namespace app
