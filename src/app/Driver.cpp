/*
 * Runs a line-based command language against a DriveTarget and answers in JSON. Run reads the
 * lines, Handle splits a line into a Request and finds the command's method in a table, and that
 * method checks its words before it acts on the game. Commands that queue input step one frame
 * before they answer, so the next command sees the game after that frame. Failures come back as
 * answers rather than ending the session; the `quit` command or the game's own quit request ends
 * it, as does the end of input.
 */
#include "Driver.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "DriveTarget.hpp"
#include "LogBuffer.hpp"
#include "ObjectReport.hpp"
#include "ScenePlaces.hpp"
#include "engine/Engine.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"
#include "platform/net/NetLoop.hpp"
#include "base/FloatChars.hpp"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// 86400 seconds. The error texts of Advance and Wait spell this number out, so they must change
// with it.
constexpr double kLongestAdvance = 24 * 60 * 60;  // a day of game time per command is plenty
constexpr double kDefaultWait = 10.0;             // seconds of game time a `wait` gives its object

// Without indentation, and with line breaks inside strings escaped, the result is one line, as the
// protocol needs. The replace handler swaps bytes that aren't valid UTF-8 for a substitute
// character; the default handler would throw on them.
std::string Text(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The JSON type keeps insertion order, so "ok" comes first and the members of `extra` follow in
// their own order. `extra` must not have an "ok" of its own, which would overwrite this one.
std::string Ok(Json extra = Json::object()) {
  Json answer = {{"ok", true}};
  for (auto& [key, value] : extra.items()) answer[key] = value;
  return Text(answer);
}

// `error` may quote the user's words freely, since the JSON writer escapes them.
std::string Fail(std::string_view error) { return Text(Json{{"ok", false}, {"error", std::string(error)}}); }

// A report object from ObjectReport merged behind "ok".
std::string OkWith(const std::string& report) { return Ok(Json::parse(report)); }

// A space or a tab separates the words of a command.
constexpr std::string_view kBlanks = " \t";

// Also drops a carriage return at the end, so scripts with Windows line endings work. The result
// is a view into the caller's text and lives no longer than that.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Shortens a number for messages: to_string gives six decimals, so 12.5 arrives as "12.500000" and
// leaves as "12.5".
std::string Number(double value) {
  std::string text = std::to_string(value);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  // The point stopped the loop above, which is why 10 becomes "10." and then "10", not "1".
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Succeeds only when the whole text is one finite number. Wait relies on that to tell a time limit
// from the last word of a path.
bool ParseNumber(std::string_view text, double& out) {
  const auto [end, error] = base::FromChars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// The widget a scene file binds to the operation (with that argument), so `call` passes the same
// sender a tap would; the shell's object when no widget carries the binding.
engine::GameObject* SenderFor(const engine::Scene& scene, std::string_view name, std::string_view argument) {
  // Name and argument must both agree, because several widgets can share an operation and differ
  // only in the argument they pass.
  auto matches = [&](const std::vector<engine::PersistentCall>& calls) {
    for (const auto& call : calls)
      if (call.name == name && call.argument == argument) return true;
    return false;
  };
  // Buttons are searched before toggles, and the first match wins.
  for (engine::Button* button : scene.FindObjectsOfType<engine::Button>(true))
    if (matches(button->PersistentCalls())) return &button->Owner();
  for (engine::Toggle* toggle : scene.FindObjectsOfType<engine::Toggle>(true))
    if (matches(toggle->PersistentCalls())) return &toggle->Owner();
  if (engine::GameObject* shell = scene.Find("GameController")) return shell;
  // Last resort is the first root object, so null comes back only when the scene has no roots.
  return scene.Roots().empty() ? nullptr : scene.Roots().front().get();
}

}  // namespace

// Both are kept as references and must outlive the driver.
Driver::Driver(DriveTarget& target, LogBuffer& log) : target_(target), log_(log) {}

void Driver::Run(std::istream& in, std::ostream& out) {
  std::string line;
  // `quit_` is tested before the read, so the lines after a `quit` stay unread in the stream.
  while (!quit_ && std::getline(in, line)) {
    // Blank lines get no answer, so a client that counts answers must not count them.
    if (Trim(line).empty()) continue;
    out << Handle(line) << '\n';
    // A client on a pipe may wait for this answer before it sends its next command; left in the
    // buffer, it would stall both sides.
    out.flush();
    // The game asked to end (its quit confirmation): the program ends as it would on a phone.
    if (target_.QuitRequested()) break;
  }
}

// The commands, in the order the unknown-command answer lists them.
const Driver::Command Driver::kCommands[] = {
    {"advance", &Driver::Advance},
    {"tap", &Driver::Tap},
    {"tap-screen", &Driver::TapScreen},
    {"key", &Driver::Key},
    {"type", &Driver::Type},
    {"call", &Driver::Call},
    {"wait", &Driver::Wait},
    {"get", &Driver::Get},
    {"tree", &Driver::Tree},
    {"prefs", &Driver::Prefs},
    {"log", &Driver::Log},
    {"quit", &Driver::Quit},
};

// Trimming comes first, so blanks around the line never reach a command. "wait Root/Leaf 5" gives
// the command "wait", `space` 4 and `rest` "Root/Leaf 5". The Request holds views into `line`,
// valid only during this call.
std::string Driver::Handle(std::string_view line) {
  line = Trim(line);
  const auto space = line.find_first_of(kBlanks);
  // With no blank in the line, `space` is npos and substr takes the whole line as the command.
  const std::string_view command = line.substr(0, space);
  const Request request{line, space, space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space + 1))};
  for (const Command& entry : kCommands)
    if (entry.name == command) return (this->*entry.run)(request);
  std::string names;
  // The list is built from the table, so a new command needs only its entry there to be found and
  // listed.
  for (const Command& entry : kCommands) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return Fail("unknown command \"" + std::string(command) + "\"; commands: " + names);
}

// The time in the answer is read after the advance, so it is the clock's new value.
std::string Driver::Advance(const Request& request) {
  const std::string_view rest = request.rest;
  engine::Engine& engine = target_.GetEngine();
  double seconds = 0;
  if (!ParseNumber(rest, seconds) || seconds < 0 || seconds > kLongestAdvance)
    return Fail("advance needs a number of seconds from 0 to 86400, not \"" + std::string(rest) + "\"");
  target_.Advance(seconds);
  return Ok({{"time", engine.clock.NowSeconds()}});
}

// Checks from the general to the particular: the path names an object, it is active, it has a
// place, the place is on the screen, and nothing else covers it. Only then is input queued, so a
// failed tap leaves the game without input and without a step.
std::string Driver::Tap(const Request& request) {
  const std::string_view rest = request.rest;
  engine::Engine& engine = target_.GetEngine();
  if (rest.empty()) return Fail("tap needs a path");
  const engine::GameObject* object = ScenePlaces::Resolve(engine.GetScene(), rest);
  if (!object) return Fail("no object at \"" + std::string(rest) + "\"");
  if (!object->ActiveInHierarchy())
    return Fail("\"" + std::string(rest) + "\" is not active: nothing of it is on the screen");
  const engine::Vec2 screen = target_.ScreenSize();
  const auto point = ScenePlaces::ScreenPoint(*object, screen);
  if (!point) return Fail("\"" + std::string(rest) + "\" has no place on the screen");
  // The right and top edges are outside: on a screen 720 wide, 719.5 passes and 720 doesn't.
  if (point->x < 0.f || point->y < 0.f || point->x >= screen.x || point->y >= screen.y)
    return Fail("\"" + std::string(rest) + "\" is off the screen, at " + Number(point->x) + ", " + Number(point->y) +
                " on a " + Number(screen.x) + " x " + Number(screen.y) + " screen");
  // A tap goes to whatever the game finds on top at that point. When that is neither the object
  // nor part of it (nor what holds it), say so instead of tapping something else.
  const engine::GameObject* receiver = ScenePlaces::TapReceiver(engine.GetScene(), *point, screen);
  // The test runs both ways: the receiver may be a part inside the named object, or the named
  // object may be a label inside the button that takes the tap. With no receiver at all the tap
  // still goes ahead.
  if (receiver && !receiver->IsChildOf(*object) && !object->IsChildOf(*receiver))
    return Fail("\"" + std::string(rest) + "\" is covered: a tap on it would go to \"" +
                ScenePlaces::PathOf(*receiver) + "\"");
  target_.TapScreen(*point);
  // The tap is only queued until a frame runs; this step lets the game take it before the answer
  // goes out.
  target_.Step();
  return Ok();
}

// Taps the raw point with none of Tap's checks for what lies there or whether it is on the screen.
std::string Driver::TapScreen(const Request& request) {
  const std::string_view rest = request.rest;
  const auto gap = rest.find_first_of(kBlanks);
  double x = 0;
  double y = 0;
  // The text is cut at the first blank and the rest must be one number, so "100 200 300" fails on
  // "200 300". A missing second number is caught by the `gap` test before `gap` is used for
  // cutting.
  if (gap == std::string_view::npos || !ParseNumber(Trim(rest.substr(0, gap)), x) ||
      !ParseNumber(Trim(rest.substr(gap + 1)), y))
    return Fail("tap-screen needs two numbers, X and Y in pixels, not \"" + std::string(rest) + "\"");
  target_.TapScreen({static_cast<float>(x), static_cast<float>(y)});
  target_.Step();
  return Ok();
}

std::string Driver::Key(const Request& request) {
  const std::string_view rest = request.rest;
  if (rest == "back") {
    target_.BackKey();
    target_.Step();
    return Ok();
  }
  // "backspace" or "backspace COUNT": that many presses, in one frame.
  constexpr std::string_view kBackspace = "backspace";
  constexpr double kMostBackspaces = 1000;
  // The word must end there or be followed by a blank, so "backspaces" falls through to the
  // unknown-key answer. The size is compared first, which keeps the index within the text.
  const bool backspace = rest.starts_with(kBackspace) && (rest.size() == kBackspace.size() ||
                                                          kBlanks.find(rest[kBackspace.size()]) != std::string_view::npos);
  if (backspace) {
    const std::string_view count = Trim(rest.substr(kBackspace.size()));
    double presses = 1;
    // With no count, `presses` stays 1. "backspace 3" gives 3, while 0, 2.5 and 1001 are refused,
    // so the cast below is exact.
    if (!count.empty() && (!ParseNumber(count, presses) || presses < 1 || presses > kMostBackspaces ||
                           presses != std::floor(presses)))
      return Fail("backspace takes a whole count from 1 to 1000, not \"" + std::string(count) + "\"");
    target_.Backspace(static_cast<int>(presses));
    target_.Step();
    return Ok();
  }
  return Fail("unknown key \"" + std::string(rest) + "\"; the keys are back and backspace [COUNT]");
}

// Works from the whole line, not `rest`, whose leading blanks are trimmed: "type", two spaces and
// "hi" types " hi". Blanks at the end of the line are already gone, cut by Handle.
std::string Driver::Type(const Request& request) {
  const std::string_view line = request.line;
  const auto space = request.space;
  // Everything after the first space or tab is the text, spaces inside it included.
  const std::string_view text = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  if (text.empty()) return Fail("type needs the text to type");
  target_.Type(std::string(text));
  target_.Step();
  return Ok();
}

std::string Driver::Call(const Request& request) {
  const std::string_view rest = request.rest;
  engine::Engine& engine = target_.GetEngine();
  if (rest.empty()) return Fail("call needs an operation, such as GameController.GameWithComp");
  // Only the first colon separates, so "A.B:x:y" calls "A.B" with the argument "x:y".
  const auto colon = rest.find(':');
  const std::string_view name = rest.substr(0, colon);
  const std::string_view argument = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  const auto* operation = engine.bindings.Find(name);
  if (!operation) return Fail("unknown operation \"" + std::string(name) + "\"");
  engine::GameObject* sender = SenderFor(engine.GetScene(), name, argument);
  if (!sender) return Fail("the scene is empty: no object to send \"" + std::string(name) + "\" from");
  (*operation)(*sender, argument);
  // Unlike the input commands, this one steps no frame; whatever the operation leaves for a later
  // frame waits for a command that steps.
  return Ok();
}

std::string Driver::Wait(const Request& request) {
  const std::string_view rest = request.rest;
  engine::Engine& engine = target_.GetEngine();
  if (rest.empty()) return Fail("wait needs a path, and optionally a number of seconds");
  // "PATH SECONDS" or just "PATH": a last word that reads as a number is the time limit.
  std::string_view path = rest;
  double seconds = kDefaultWait;
  // Paths may contain blanks, so only the last word is tried as a limit. "Root/Big Panel 5" waits
  // 5 s for "Root/Big Panel"; without the 5, "Panel" is no number and the whole text is the path.
  // A name that itself ends in a separate number needs an explicit limit after it, as in "Slot 2
  // 10".
  if (const auto gap = rest.find_last_of(kBlanks); gap != std::string_view::npos) {
    double limit = 0;
    if (ParseNumber(Trim(rest.substr(gap + 1)), limit)) {
      if (limit < 0 || limit > kLongestAdvance)
        return Fail("wait needs a number of seconds from 0 to 86400, not \"" + std::string(Trim(rest.substr(gap + 1))) + "\"");
      seconds = limit;
      path = Trim(rest.substr(0, gap));
    }
  }
  // The path is looked up again on each check, since the object may not exist yet or may be
  // replaced between frames; no pointer is kept across a step.
  auto active = [&engine, path] {
    const engine::GameObject* object = ScenePlaces::Resolve(engine.GetScene(), path);
    return object && object->ActiveInHierarchy();
  };
  // What a wait waits for comes from outside (a server's answer, a download): its frames take
  // real time, so a peer's reply can arrive before the game time runs out.
  const platform::NetLoop::Busy outside;
  // The limit is measured on the game's clock, not in real time.
  const double start = engine.clock.NowSeconds();
  const double end = start + seconds;
  while (!active()) {
    // The object is checked before the limit, so a limit of 0 succeeds for one that is already
    // active, and one that appears in the last frame still counts. A quit request ends the wait
    // with the same message.
    if (engine.clock.NowSeconds() >= end || target_.QuitRequested())
      return Fail("\"" + std::string(path) + "\" did not become active within " + Number(seconds) + " s of game time");
    target_.Step();
  }
  // "waited" is 0 when the object was active at once, as no frame was stepped.
  return Ok({{"time", engine.clock.NowSeconds()}, {"waited", engine.clock.NowSeconds() - start}});
}

// Works on inactive objects too, unlike Tap, and steps no frame.
std::string Driver::Get(const Request& request) {
  const std::string_view rest = request.rest;
  engine::Engine& engine = target_.GetEngine();
  if (rest.empty()) return Fail("get needs a path");
  const engine::GameObject* object = ScenePlaces::Resolve(engine.GetScene(), rest);
  if (!object) return Fail("no object at \"" + std::string(rest) + "\"");
  Json answer = Json::parse(ObjectReport::Describe(*object));
  const engine::Vec2 screen = target_.ScreenSize();
  // An object without a rectangle or a point simply lacks that key in the answer; it is no
  // failure.
  if (const auto rect = ScenePlaces::ScreenRect(*object, screen))
    answer["screenRect"] = {rect->x, rect->y, rect->width, rect->height};
  if (const auto point = ScenePlaces::ScreenPoint(*object, screen)) answer["screenPoint"] = {point->x, point->y};
  return Ok(std::move(answer));
}

std::string Driver::Tree(const Request& request) {
  const std::string_view rest = request.rest;
  engine::Engine& engine = target_.GetEngine();
  // Stays null when no path is given, and Tree then receives the scene without a chosen object. A
  // path that finds nothing fails instead of falling back to that.
  const engine::GameObject* object = nullptr;
  if (!rest.empty()) {
    object = ScenePlaces::Resolve(engine.GetScene(), rest);
    if (!object) return Fail("no object at \"" + std::string(rest) + "\"");
  }
  return OkWith(ObjectReport::Tree(engine.GetScene(), object));
}

std::string Driver::Prefs(const Request& request) {
  const std::string_view rest = request.rest;
  engine::Engine& engine = target_.GetEngine();
  // Extra words are refused rather than ignored, so a mistaken attempt to ask for one key is
  // noticed.
  if (!rest.empty()) return Fail("prefs takes no argument");
  return OkWith(ObjectReport::Prefs(engine.GetPrefs()));
}

std::string Driver::Log(const Request& request) {
  (void)request;
  // Made as an array from the start, so "lines" is [] and not null when nothing was logged.
  Json lines = Json::array();
  for (const auto& entry : log_.Take()) lines.push_back({{"level", LogBuffer::LevelName(entry.level)}, {"text", entry.text}});
  return Ok({{"lines", std::move(lines)}});
}

std::string Driver::Quit(const Request& request) {
  (void)request;
  // Only sets the flag: Run still writes this answer and stops at its next loop test.
  quit_ = true;
  return Ok();
}

}  // namespace app
