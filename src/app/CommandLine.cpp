/*
 * Turns the program's argument list into a CommandLine in one pass from front to back. An option
 * that takes a value pulls the next argument through a small helper that also moves the loop index
 * on, and the numeric ones are checked for form and range before they are stored. The first bad
 * argument fills `error` and ends the parse, leaving the later arguments unread, so the caller
 * must look at `error` before it uses the other fields. An option given twice keeps its last
 * value.
 */
#include "CommandLine.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace app {
namespace {

// The whole text must be one number: "1.5s" stops at the "s" and fails, and so does an empty text.
// from_chars reads "inf" and "nan" as numbers, hence the isfinite test. `out` may have been
// written even when the answer is false.
bool ParseFloat(std::string_view text, float& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// "A<separator>B<separator>...": exactly `count` finite numbers.
bool ParseNumbers(std::string_view text, char separator, std::size_t count, float* out) {
  // For "405x720" with count 2, the first turn cuts at index 3 and reads "405", the second reads
  // the rest, "720".
  for (std::size_t i = 0; i < count; ++i) {
    // The last number takes all the text that is left, so a surplus part, as in "1x2x3", reaches
    // ParseFloat as "2x3" and fails there.
    const auto cut = i + 1 < count ? text.find(separator) : std::string_view::npos;
    if (i + 1 < count && cut == std::string_view::npos) return false;
    if (!ParseFloat(text.substr(0, cut), out[i])) return false;
    text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
  }
  return true;
}

// In points. The limit also keeps the sizes well inside what a float holds as exact whole numbers
// and what an int can take, so the casts in Parse lose nothing.
constexpr float kLargestWindow = 16384.f;

}  // namespace

// `arguments` must not contain the program's own name: reading starts at index 0, and a word that
// is no option is an error.
CommandLine CommandLine::Parse(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the argument after the option and steps `i` past it, so the loop doesn't read it as an
    // option. It is taken as it stands, even when it begins with dashes. `argument` still refers
    // to the option afterwards, which lets the error messages name it.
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
      // A minus sign doesn't parse for an unsigned type, 4294967296 is reported as out of range,
      // and "12abc" leaves `end` short of the text's end.
      if (error != std::errc() || end != text.data() + text.size()) {
        line.error = "--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"";
        return line;
      }
      // A seed of 0 counts as given, since the optional tells it apart from no seed.
      line.seed = seed;
    } else if (argument == "--window") {
      std::string text;
      if (!value(text)) return line;
      float size[2] = {};
      // The parse comes first, so the range tests see only finite numbers. Comparing with floor
      // turns away fractions such as 405.5x720.
      if (!ParseNumbers(text, 'x', 2, size) || size[0] < 1.f || size[1] < 1.f || size[0] > kLargestWindow ||
          size[1] > kLargestWindow || size[0] != std::floor(size[0]) || size[1] != std::floor(size[1])) {
        line.error = "--window needs WIDTHxHEIGHT in whole points, such as 405x720, not \"" + text + "\"";
        return line;
      }
      line.windowWidth = static_cast<int>(size[0]);
      line.windowHeight = static_cast<int>(size[1]);
      // Tells an explicit 405x720 from the untouched defaults, which matters with --headless,
      // where the default size is another one.
      line.windowSizeGiven = true;
    } else if (argument == "--safe-area") {
      std::string text;
      if (!value(text)) return line;
      float area[4] = {};
      // The corner may lie at 0, but the width and height must be above it. The area isn't
      // compared with the window's size here.
      if (!ParseNumbers(text, ',', 4, area) || area[0] < 0.f || area[1] < 0.f || area[2] <= 0.f || area[3] <= 0.f) {
        line.error = "--safe-area needs X,Y,WIDTH,HEIGHT in pixels from the lower left, not \"" + text + "\"";
        return line;
      }
      line.safeArea = engine::Rect{area[0], area[1], area[2], area[3]};
    } else if (argument == "--screenshot") {
      if (!value(line.screenshot)) return line;
    } else if (argument == "--after") {
      std::string text;
      if (!value(text)) return line;
      float seconds = 0.f;
      if (!ParseFloat(text, seconds) || seconds < 0.f || seconds > 86400.f) {
        line.error = "--after needs a number of seconds from 0 to 86400, not \"" + text + "\"";
        return line;
      }
      line.after = seconds;
    } else if (argument == "--drive-file") {
      if (!value(line.driveFile)) return line;
    } else if (argument == "--server" || argument == "--ad-network") {
      // Both options share the checks below. The text is stored before it is checked, so after an
      // error the field still holds the rejected address.
      std::string& url = argument == "--server" ? line.server : line.adNetwork;
      if (!value(url)) return line;
      const bool http = url.rfind("http://", 0) == 0 && url.size() > 7;
      const bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
      if ((!http && !https) || url.find_first_of(" \t\r\n") != std::string::npos) {
        line.error = argument + " needs an http:// or https:// address, such as " +
                     (argument == "--server" ? "http://127.0.0.1:3050/" : "http://127.0.0.1:3052/") + ", not \"" + url + "\"";
        return line;
      }
    } else if (argument == "--renderer") {
      if (!value(line.renderer)) return line;
      if (line.renderer != "auto" && line.renderer != "gpu" && line.renderer != "software") {
        line.error = "--renderer needs auto, gpu or software, not \"" + line.renderer + "\"";
        return line;
      }
    } else {
      line.error = "unknown argument \"" + argument + "\"";
      return line;
    }
  }
  // Checked after the loop, so the two options clash in whichever order they were given.
  if (line.headless && !line.screenshot.empty()) line.error = "--screenshot needs the window; leave out --headless";
  return line;
}

// The text is a literal that lives as long as the program; the caller frees nothing. It repeats
// defaults set elsewhere, such as 405x720 in CommandLine, so the two must change together.
const char* CommandLine::Usage() {
  return "usage: sos [--headless] [--drive] [--data-dir DIR] [--assets DIR] [--seed N] [--verbose]\n"
         "           [--window WxH] [--safe-area X,Y,W,H] [--drive-file FILE] [--screenshot FILE [--after SECONDS]]\n"
         "           [--server URL] [--ad-network URL] [--renderer auto|gpu|software]\n"
         "  (no option)      play in a window\n"
         "  --headless       run the game with no window\n"
         "  --drive          read one command per line on standard input, answer each with one JSON line\n"
         "  --data-dir DIR   folder of the preference store and the game's files (default: the window's own\n"
         "                   data folder; headless: memory only)\n"
         "  --assets DIR     the game's assets folder (default: the one the game was built from)\n"
         "  --seed N         seed the game's random source, so a run replays exactly\n"
         "  --verbose        also print debug log lines on standard error\n"
         "  --window WxH     window size in points (default 405x720); it can be resized; with --headless\n"
         "                   the screen's size in pixels (default 720x1280)\n"
         "  --safe-area X,Y,W,H  pretend only this part of the window is free of notches (pixels, from the lower left)\n"
         "  --drive-file FILE    run the driver commands of FILE first (answers on standard output)\n"
         "  --server URL     the game server's base address (default http://127.0.0.1:3050/)\n"
         "  --ad-network URL the ad network the video stand-in tells of a finished rewarded video (the\n"
         "                   local simulator, tools/adsim --serve); default none: views earn nothing\n"
         "  --renderer auto|gpu|software  how the window draws (default auto: the GPU, or SDL's software\n"
         "                   renderer where the only GL is a software one)\n"
         "  --screenshot FILE    step the game in fixed 1/60 s frames, save the window as PNG after\n"
         "                       --after SECONDS of game time (default 0) and exit\n";
}

}  // namespace app
