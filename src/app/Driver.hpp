#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace app {

class DriveTarget;
class LogBuffer;

// The scripting interface of `sos --drive` (with or without the window, or a --drive-file): one command per input line, one JSON line
// per answer ({"ok":true,...} or {"ok":false,"error":"..."}), flushed after each. Input reaches the
// game only through the runner's input path (taps, keys, text), exactly as a player's would;
// `call` runs a bound operation as its button would. A bad command is answered and skipped.
//   advance SECONDS | tap PATH | tap-screen X Y | key back | type TEXT | call OPERATION[:ARG]
//   wait PATH [SECONDS] | get PATH | tree [PATH] | prefs | log | quit
// Words are separated by spaces or tabs. `tap` taps the centre of PATH and fails, naming the
// receiver, when something else is on top there (a panel over a button, a pop-up over the board)
// or when PATH is not active or off the screen. `log` drains: it answers the lines logged since
// the last `log`.
// `wait` steps frames until PATH is active in the hierarchy (default limit 10 s of game time); its
// frames run in real time, since what it waits for usually comes from the server.
// PATH: "Root/Child/Leaf", a bare name, or "#TAG". `get` also tells where the object is on the
// screen, in pixels from the lower left: "screenRect" [x, y, width, height] for an interface
// object, "screenPoint" [x, y] for the centre of anything that has a place.
class Driver {
 public:
  Driver(DriveTarget& target, LogBuffer& log);

  // Reads commands until `quit`, the end of input, or the game's own quit.
  void Run(std::istream& in, std::ostream& out);
  // One command line to its answer (without the line break); sets quit for `quit`.
  std::string Handle(std::string_view line);
  bool QuitAsked() const { return quit_; }

 private:
  // One command's words: the whole line, where its first blank is, and what follows that blank.
  struct Request {
    std::string_view line;
    std::size_t space;
    std::string_view rest;
  };
  struct Command {
    std::string_view name;
    std::string (Driver::*run)(const Request&);
  };
  static const Command kCommands[];

  std::string Advance(const Request& request);
  std::string Tap(const Request& request);
  std::string TapScreen(const Request& request);
  std::string Key(const Request& request);
  std::string Type(const Request& request);
  std::string Call(const Request& request);
  std::string Wait(const Request& request);
  std::string Get(const Request& request);
  std::string Tree(const Request& request);
  std::string Prefs(const Request& request);
  std::string Log(const Request& request);
  std::string Quit(const Request& request);

  DriveTarget& target_;
  LogBuffer& log_;
  bool quit_ = false;
};

}  // namespace app
