#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameRegistration.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/present/AudioManager.hpp"
#include "game/shell/GameController.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "platform/headless/HeadlessRunner.hpp"

namespace game::test {

// The real game scene on the headless platform, with a fresh process state, and helpers to start a
// match on the device the way the shell's mode buttons do and to set up board positions.
class BoardWorld {
 public:
  explicit BoardWorld(engine::Vec2 screen = {720.f, 1280.f}) {
    engine::ProcessState::ResetAll();
    platform::HeadlessRunner::Options options;
    options.assetsDir = SOS_ASSETS_DIR;
    options.screenSize = screen;
    runner = std::make_unique<platform::HeadlessRunner>(options);
    RegisterGame(runner->GetEngine());
    const auto result = runner->GetEngine().LoadSceneFolder("scene");
    loaded = result.has_value();
    EXPECT_TRUE(loaded) << (loaded ? std::string() : result.error());
    runner->Step();  // Start of every behaviour
    // Past the launch screen and the first login step, so no start-up step resets the board later.
    runner->Advance(3.5);
  }

  engine::Engine& Engine() { return runner->GetEngine(); }
  engine::Scene& Scene() { return runner->GetScene(); }
  PlayingController& Driver() { return *PlayingController::instance; }
  RectGrid& Grid() { return *RectGrid::inst; }
  GameController& Shell() { return *GameController::gcInstance; }

  // Mode entry as the shell does it: flags, the letter buttons and the board shown, seat names,
  // the playing screen, then a 7 x 7 board whose start hands over to the driver.
  void StartMatch(bool computer) {
    PlayingController::isGameOver = false;
    PlayingController::isComputer = computer;
    PlayingController::isLocalPlayer = !computer;
    PlayingController::isOnlinePlayer = false;
    PlayingController::isMyTurn = true;
    auto& shell = Shell();
    // A first start leaves the login and home screens up; the mode entry takes them down.
    GameController::Hide(shell.loginPanel);
    GameController::Hide(shell.homePanel);
    GameController::Show(shell.selectionBox);
    GameController::Show(shell.board);
    GameController::Show(shell.playingScreen);
    Driver().SetForStart();
    Driver().playerOneLabel->text = computer ? "You" : "Player 1";
    Driver().playerTwoLabel->text = computer ? "Computer" : "Player 2";
    if (computer) SetButtonPictures("Sprites/RedS", "Sprites/RedO");
    Grid().GenrateBoard(7, 7);
  }

  void SetButtonPictures(std::string_view s, std::string_view o) {
    auto& resources = Engine().GetResources();
    ButtonRenderer("S")->SetSprite(resources.LoadSprite(s));
    ButtonRenderer("O")->SetSprite(resources.LoadSprite(o));
  }

  Cell& CellAt(int x, int y) {
    Cell* cell = Grid().CellAt(x, y);
    EXPECT_NE(cell, nullptr) << "no cell " << x << "," << y;
    return *cell;
  }

  // Writes a letter for a seat without any line check or turn change, as if played earlier.
  void Put(int x, int y, std::string_view letter, std::string_view seat) {
    auto& driver = Driver();
    const std::string before = PlayingController::currentPlayer;
    PlayingController::currentPlayer = std::string(seat);
    const std::string mine = driver.mySelector;
    const std::string theirs = driver.oppSelector;
    driver.mySelector = driver.oppSelector = std::string(letter);
    driver.PlaceCellValue(CellAt(x, y));
    driver.mySelector = mine;
    driver.oppSelector = theirs;
    PlayingController::currentPlayer = before;
  }

  // "S" or "O": the letter button's renderer.
  engine::SpriteRenderer* ButtonRenderer(std::string_view letter) {
    auto* object = Scene().Find(letter == "S" ? "SButton" : "OButton");
    return object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
  }

  bool Tap(std::string_view path) {
    std::string error;
    const bool ok = runner->TapObject(path, &error);
    EXPECT_TRUE(ok) << error;
    runner->Step();
    return ok;
  }
  bool TapCell(int x, int y) { return Tap("Board/Cell[" + std::to_string(x) + "," + std::to_string(y) + "]"); }
  void TapLetter(std::string_view letter) { Tap(letter == "S" ? "SelectionBox/SButton" : "SelectionBox/OButton"); }

  int CountSounds(std::string_view clip) const {
    int count = 0;
    for (const auto& played : runner->GetEngine().GetAudio().played) count += played.clipPath == clip ? 1 : 0;
    return count;
  }
  int LineSounds() const { return CountSounds(AudioManager::kLineDrawClip); }

  static std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->text : "<unbound>"; }

  // The line pictures drawn on a cell (every child that is not the letter).
  static std::vector<engine::GameObject*> LinesOn(const Cell& cell) {
    std::vector<engine::GameObject*> lines;
    for (const auto& child : cell.Owner().Children())
      if (child->Name() != AllTags::Player) lines.push_back(child.get());
    return lines;
  }

  // The line pictures on the board in one colour ("Sprites/RedLine" or "Sprites/GreenLine"): one
  // per point scored, drawn apart from the counters, so a test can count the points without them.
  int LinesDrawn(std::string_view sprite) {
    int count = 0;
    for (const auto& [key, cell] : Grid().cells())
      for (engine::GameObject* line : LinesOn(*cell))
        if (auto* renderer = line->GetComponent<engine::SpriteRenderer>(); renderer && renderer->sprite.Path() == sprite)
          ++count;
    return count;
  }

  std::unique_ptr<platform::HeadlessRunner> runner;
  bool loaded = false;
};

}  // namespace game::test
