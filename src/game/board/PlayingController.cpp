/*
 * Keeps the shared state of a match and prepares the driver for play: it claims the single
 * instance, finds its partners in the scene, binds the widgets and loads the letter and line
 * templates. Awake must come first, because Start does nothing on an object that did not register
 * there, and GetObjectVar reads the shell that Awake looked up. SetForStart then zeroes scores and
 * letters, while SetOnStart has to wait until the letter buttons can be found by tag. Seat, scores
 * and mode flags are static and shared by the tap, move and end-of-match code, whereas the cell
 * maps belong to the instance.
 */
#include "game/board/PlayingController.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "game/SceneLookup.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/RectGrid.hpp"
#include "game/present/AdManager.hpp"
#include "game/present/AudioManager.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/Shell.hpp"

namespace game {

// These statics outlive the scene object. Of them, Awake sets just the instance and SetForStart
// just the two scores, so the mode flags and the seat keep their last values until other code
// changes them.
engine::Ref<PlayingController> PlayingController::instance;
bool PlayingController::isBoardIntialized = false;
std::string PlayingController::currentPlayer{AllTags::PlayerOne};
std::string PlayingController::myPlayerTag;
std::string PlayingController::oppPlayerTag;
bool PlayingController::issosoccure = false;
int PlayingController::playerOneSOS = 0;
int PlayingController::PlayerTwoSOS = 0;
bool PlayingController::isComputer = false;
bool PlayingController::isLocalPlayer = false;
bool PlayingController::isOnlinePlayer = false;
bool PlayingController::isMyTurn = false;
bool PlayingController::isGameOver = false;

namespace {

// The initializer runs Register once at program start and hands over a callback that puts each
// static above back to its initial value. A static added to the class needs a line here as well,
// or its value would carry over a reset.
const bool kRegistered = engine::ProcessState::Register("game.PlayingController", [] {
  PlayingController::instance = nullptr;
  PlayingController::isBoardIntialized = false;
  PlayingController::currentPlayer = std::string(AllTags::PlayerOne);
  PlayingController::myPlayerTag.clear();
  PlayingController::oppPlayerTag.clear();
  PlayingController::issosoccure = false;
  PlayingController::playerOneSOS = 0;
  PlayingController::PlayerTwoSOS = 0;
  PlayingController::isComputer = false;
  PlayingController::isLocalPlayer = false;
  PlayingController::isOnlinePlayer = false;
  PlayingController::isMyTurn = false;
  PlayingController::isGameOver = false;
});

// Passes null through, so a widget that was not found ends up as an empty reference instead of a
// crash during binding.
engine::Text* TextOf(engine::GameObject* object) { return object ? object->GetComponent<engine::Text>() : nullptr; }

}  // namespace

void PlayingController::Awake() {
  (void)kRegistered;
  auto& engine = *engine::Engine::Current();
  auto& scene = engine.GetScene();
  // A second driver leaves before it touches the instance or sets registered_. Start and OnDestroy
  // test that flag, so the duplicate neither binds widgets nor clears the reference to the driver
  // already in charge.
  if (instance && instance.Get() != this) {
    engine::Log::Debug("PlayingController on \"" + Owner().Name() + "\" destroyed: a match driver already exists");
    scene.Destroy(&Owner());
    return;
  }
  instance = this;
  registered_ = true;

  auto& prefs = engine.GetPrefs();
  // Writes a zero on the first run so that the key exists from then on. GameOver raises the cached
  // totalWin and stores it back, so it has to start from the saved count.
  if (!prefs.HasKey(PrefKeys::kTotalWin)) prefs.SetInt(PrefKeys::kTotalWin, 0);
  totalWin = prefs.GetInt(PrefKeys::kTotalWin);

  gridInstace = scene.FindObjectOfType<RectGrid>(true);
  if (!gridInstace) gridInstace = RectGrid::inst;
  gameControllerIns = scene.FindObjectOfType<Shell>(true);
  audioManagerIns = scene.FindObjectOfType<AudioManager>(true);
  adManagerIns = scene.FindObjectOfType<AdManager>(true);
  // A missing partner is logged but does not stop the set-up; code that uses these references has
  // to test them first.
  if (!gridInstace) engine::Log::Debug("PlayingController: no RectGrid in the scene");
  if (!gameControllerIns) engine::Log::Debug("PlayingController: no GameController in the scene");

  allCells.Clear();
  emptyCells.Clear();
  filledCells.Clear();
  mySelector.clear();
  oppSelector.clear();
  sosSelector.clear();
}

void PlayingController::Start() {
  if (!registered_) return;
  GetObjectVar();
  SetForStart();
}

void PlayingController::OnDestroy() {
  // Clears the reference only if it still points here, so that destroying this object cannot
  // unseat another driver.
  if (registered_ && instance.Get() == this) instance = nullptr;
}

engine::GameObject* PlayingController::FindBelow(engine::GameObject* parent, std::string_view name,
                                                 std::string_view field) const {
  // The game:: prefix is needed: without it the name would resolve to this three-argument member
  // and the call would not compile.
  return game::FindBelow(parent, name, "PlayingController", field, Depth::AnyLevel);
}

// Binds from the outside in: the two seat panels come first because the score, name and picture
// lookups search below them, and winDisplay comes before the total inside it.
void PlayingController::GetObjectVar() {
  Shell* shell = gameControllerIns.Get();
  if (!shell) {
    engine::Log::Debug("PlayingController: screens not bound: no GameController");
    return;
  }
  redPlayerOneInfo = FindBelow(shell->Entry(ShellScreen::Playing).Get(), "RedDisplay", "redPlayerOneInfo");
  greenPlayerTwoInfo = FindBelow(shell->Entry(ShellScreen::Playing).Get(), "GreenDisplay", "greenPlayerTwoInfo");
  playerOneCntTxt = TextOf(FindBelow(redPlayerOneInfo.Get(), "PlayerOneScore", "playerOneCntTxt"));
  playerTwoCntTxt = TextOf(FindBelow(greenPlayerTwoInfo.Get(), "PlayerTwoScore", "playerTwoCntTxt"));
  playerOneLabel = TextOf(FindBelow(redPlayerOneInfo.Get(), "PlayerOneName", "playerOneLabel"));
  playerTwoLabel = TextOf(FindBelow(greenPlayerTwoInfo.Get(), "PlayerTwoName", "playerTwoLabel"));
  playerOneImage = FindBelow(redPlayerOneInfo.Get(), "PlayerOneImage", "playerOneImage");
  playerTwoImage = FindBelow(greenPlayerTwoInfo.Get(), "PlayerTwoImage", "playerTwoImage");

  engine::GameObject* gameover = shell->Entry(ShellScreen::GameOver).Get();
  redSOS = TextOf(FindBelow(gameover, "RedSOSTxt", "redSOS"));
  greenSOS = TextOf(FindBelow(gameover, "GreenSOSTxt", "greenSOS"));
  redSOSLabel = TextOf(FindBelow(gameover, "RedSOSLabel", "redSOSLabel"));
  greenSOSLabel = TextOf(FindBelow(gameover, "GreenSOSLabel", "greenSOSLabel"));
  winText = TextOf(FindBelow(gameover, "WinText", "winText"));
  winDisplay = FindBelow(gameover, "WinDisplay", "winDisplay");
  totalWinTxt = TextOf(FindBelow(winDisplay.Get(), "TotalWInTxt", "totalWinTxt"));
}

void PlayingController::SetForStart() {
  // The references must be bound before the lines below hide winDisplay and write the score texts.
  GetObjectVar();
  auto& resources = engine::Engine::Current()->GetResources();
  playeroneS = resources.LoadTemplate(kPlayerOneS);
  playeroneO = resources.LoadTemplate(kPlayerOneO);
  playertwoS = resources.LoadTemplate(kPlayerTwoS);
  playertwoO = resources.LoadTemplate(kPlayerTwoO);
  vertline = resources.LoadTemplate(kVertLine);

  if (auto* display = winDisplay.Get()) display->SetActive(false);
  if (auto* shell = gameControllerIns.Get())
    if (auto* panel = shell->Entry(ShellScreen::GameOver).Get()) panel->SetActive(false);

  // The counters and their texts are reset together, since the texts are otherwise rewritten only
  // when a move completes a line.
  playerOneSOS = 0;
  PlayerTwoSOS = 0;
  SetText(playerOneCntTxt, "0");
  SetText(playerTwoCntTxt, "0");
  // With both seats' letters empty, PlaceCellValue refuses a move and shows the selector pop-up
  // until the seat with the turn has a letter.
  mySelector.clear();
  oppSelector.clear();
  sosSelector.clear();
}

void PlayingController::SetOnStart() {
  // Has to run first: it finds the two letter buttons whose pictures SetSelectorSprites changes
  // below.
  SetSelectionBoxInit();
  SwitchOfflinePlayerTurnAnim();
  // Two people share one pair of buttons, so the pictures must take the colour of the seat that
  // begins, red for PlayerOne and green otherwise.
  if (isLocalPlayer) {
    if (currentPlayer == AllTags::PlayerOne) {
      SetSelectorSprites("Sprites/RedS", "Sprites/RedO");
    } else {
      SetSelectorSprites("Sprites/GreenS", "Sprites/GreenO");
    }
  }
}

void PlayingController::OnBoardCleared() {
  allCells.Clear();
  emptyCells.Clear();
  filledCells.Clear();
  // Timed routines remember this number when they start. One started at 4 finds 5 after the board
  // is cleared and drops its action, even if a new board is already in place.
  ++boardEpoch_;
}

void PlayingController::SetSelectorSprites(std::string_view sPath, std::string_view oPath) {
  auto& resources = engine::Engine::Current()->GetResources();
  // Each button is handled separately, so one that is missing does not keep the other from getting
  // its picture.
  if (auto* s = sSelector.Get()) s->SetSprite(resources.LoadSprite(sPath));
  if (auto* o = oSelector.Get()) o->SetSprite(resources.LoadSprite(oPath));
  if (!sSelector || !oSelector) engine::Log::Debug("PlayingController: letter button pictures not set: buttons not found");
}

void PlayingController::Inspect(InspectWriter& out) const {
  out.Field("currentPlayer", std::string_view(currentPlayer));
  out.Field("isBoardIntialized", isBoardIntialized);
  out.Field("isMyTurn", isMyTurn);
  out.Field("isComputer", isComputer);
  out.Field("isLocalPlayer", isLocalPlayer);
  out.Field("isOnlinePlayer", isOnlinePlayer);
  out.Field("isGameOver", isGameOver);
  out.Field("playerOneSOS", playerOneSOS);
  out.Field("PlayerTwoSOS", PlayerTwoSOS);
  out.Field("mySelector", std::string_view(mySelector));
  out.Field("oppSelector", std::string_view(oppSelector));
  out.Field("sosSelector", std::string_view(sosSelector));
  out.Field("totalWin", totalWin);
  // Every level other than Hard is reported as "Normal", so a new level needs its own case here.
  out.Field("computerLevel", computerLevel == rules::ComputerLevel::Hard ? "Hard" : "Normal");
  out.Field("allCells", static_cast<int>(allCells.Size()));
  out.Field("emptyCells", static_cast<int>(emptyCells.Size()));
  out.Field("filledCells", static_cast<int>(filledCells.Size()));
}

}  // namespace game
