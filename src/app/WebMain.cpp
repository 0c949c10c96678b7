// sos for the browser: the game on the page's canvas, its server the page's own origin. The page's
// driver `window.sosDrive(LINE)` speaks the language of `sos --headless --drive` and answers the
// same JSON line: its `advance`, `tap` and the rest step fixed frames of game time at once, so a
// test waits for the network by asking `get` again from the page rather than with `wait`.

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Driver.hpp"
#include "LogBuffer.hpp"
#include "RunnerDriveTarget.hpp"
#include "engine/Engine.hpp"
#include "game/GameRegistration.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/online/FriendTable.hpp"
#include "platform/web/WebDevice.hpp"
#include "platform/web/WebPage.hpp"
#include "platform/web/WebRunner.hpp"

namespace {

// The program's parts live for the life of the page: the browser keeps calling into them after
// main returns.
struct Program {
  app::LogBuffer log{true, false};
  platform::web::WebRunner runner{platform::web::WebRunner::Options{}};
  app::RunnerDriveTarget<platform::web::WebRunner> target{runner};
  app::Driver driver{target, log};
  std::string answer;
};

Program* program = nullptr;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void sosw_ready() {
  if (program) program->runner.Ready();
}
EMSCRIPTEN_KEEPALIVE void sosw_redraw() {
  if (program) program->runner.Redraw();
}
EMSCRIPTEN_KEEPALIVE void sosw_wake() {
  if (program) program->runner.WakeUp();
}
EMSCRIPTEN_KEEPALIVE void sosw_back() {
  if (program) program->runner.PageBack();
}
EMSCRIPTEN_KEEPALIVE void sosw_type(char* text) {
  if (program && text) program->runner.PageType(text);
  std::free(text);
}
// 1 Backspace, 2 Enter, 3 Escape, from the text field over the game's name field.
EMSCRIPTEN_KEEPALIVE void sosw_key(int key) {
  if (!program) return;
  if (key == 1) program->runner.PageBackspace();
  else if (key == 2) program->runner.PageSubmit();
  else if (key == 3) program->runner.PageBack();
}
EMSCRIPTEN_KEEPALIVE void sosw_flush() {
  if (program) program->runner.Flush();
}
EMSCRIPTEN_KEEPALIVE const char* sosw_drive(const char* line) {
  if (!program) return R"({"ok":false,"error":"the game has not started"})";
  program->answer = program->driver.Handle(line ? line : "");
  // What the commands changed shows on the page at once.
  program->runner.Redraw();
  return program->answer.c_str();
}

}  // extern "C"

int main() {
  {
    std::unique_ptr<char, decltype(&std::free)> origin(sosw_origin(), &std::free);
    // Before the scene loads: the network manager picks its address when it starts.
    if (origin) game::NetworkManager::serverOverride = origin.get();
    // A friend's link (`/play/?code=K7MQ2X`) brings a table's code for the Enter-code panel; the
    // links this page shares start from the same address.
    if (origin) game::FriendTable::linkBase = std::string(origin.get()) + "play/";
    std::unique_ptr<char, decltype(&std::free)> query(sosw_query(), &std::free);
    if (query) game::FriendTable::linkCode = game::FriendTable::CodeOfQuery(query.get());
  }
  program = new Program();
  game::RegisterGame(program->runner.GetEngine());
  const auto loaded = program->runner.GetEngine().LoadSceneFolder("scene");
  if (!loaded) {
    engine::Log::Error("the scene did not load: " + loaded.error());
    return 1;
  }
  program->runner.Start();
  return 0;
}
