/*
 * Runs the shell from creation to quit. Awake registers the first instance, then turns names and
 * paths into references to canvases and panels, which the later operations show and hide. Start
 * puts up the launch screen and starts two timed routines; one of them closes it and moves on to
 * the login check. Update forwards queued log lines and turns the back key into a quit
 * confirmation, answered by CloseGame or StayInGame. The registered_ flag is set on the instance
 * in charge, and Start, Update and OnDestroy do nothing without it.
 */
#include "game/shell/GameController.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/device/Device.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Text.hpp"
#include "game/SceneLookup.hpp"
#include "game/present/AdManager.hpp"
#include "game/shell/push/MainThreadLog.hpp"

namespace game {

engine::Ref<GameController> GameController::gcInstance;

namespace {

// Evaluated during static initialisation; the registered callback drops the static reference when
// the process state is reset.
const bool kShellStateRegistered = engine::ProcessState::Register("GameController", [] {
  GameController::gcInstance = nullptr;
});

}  // namespace

// ---------------------------------------------------------------- lookups

engine::GameObject* GameController::FindBelow(const engine::Ref<engine::GameObject>& parent, std::string_view path,
                                              std::string_view field) const {
  // The qualifier is needed: inside the class, the member of the same name hides the free
  // function.
  return game::FindBelow(parent.Get(), path, "shell", field, Depth::Path);
}

void GameController::SetChildText(const engine::Ref<engine::GameObject>& parent, std::string_view path,
                                  std::string_view text) const {
  // A missing parent, a missing child and a child without a Text all end in the one debug line
  // below, so callers need not check the canvas first.
  engine::GameObject* object = parent ? parent->Find(path) : nullptr;
  auto* label = object ? object->GetComponent<engine::Text>() : nullptr;
  if (!label) {
    engine::Log::Debug("shell: text \"" + std::string(path) + "\" not set to \"" + std::string(text) +
                       "\": no such text widget");
    return;
  }
  label->text = std::string(text);
}

// ---------------------------------------------------------------- creation

void GameController::Load(const engine::PropertyBag& bag) {
  // Loading just records paths. The objects are looked up in ResolveSceneReferences, which Awake
  // calls.
  bag.Read("selectionBox", selectionBoxPath_);
  bag.Read("board", boardPath_);
  if (auto paths = bag.Strings("btn")) btnPaths_ = *paths;
}

// Turns the paths recorded by Load into object references. It must run after Load, or the paths
// are still at their initial values.
void GameController::ResolveSceneReferences() {
  engine::Scene* scene = Owner().GetScene();
  if (!scene) return;
  auto resolve = [scene](const std::string& path, std::string_view field) -> engine::GameObject* {
    // An empty path means the property was not given, so it yields null without a debug line.
    if (path.empty()) return nullptr;
    // A slash selects the lookup: "Board" is searched by name with Find, while "MainCanvas/Board"
    // is followed as a path with FindPath.
    engine::GameObject* found = path.find('/') != std::string::npos ? scene->FindPath(path) : scene->Find(path);
    if (!found) engine::Log::Debug("shell: " + std::string(field) + " \"" + path + "\" is not in the scene");
    return found;
  };
  selectionBox = resolve(selectionBoxPath_, "selectionBox");
  board = resolve(boardPath_, "board");
  // Emptied first so that a repeated call does not list the buttons twice.
  btn.clear();
  // A button that is not found is left out, so positions in btn can differ from those in
  // btnPaths_: with paths A, B, C and B missing, btn[1] is C.
  for (const std::string& path : btnPaths_)
    if (engine::GameObject* button = resolve(path, "btn")) btn.emplace_back(button);
}

void GameController::Awake() {
  // Comparing with this lets the registered instance pass. A duplicate returns before registered_
  // is set, so its other callbacks stay idle if they still run before the object is gone.
  if (gcInstance && gcInstance.Get() != this) {
    // A second shell (the scene loaded again): the first one stays in charge.
    engine::Log::Debug("shell: a second GameController destroys itself; the first stays registered");
    if (engine::Scene* scene = Owner().GetScene()) scene->Destroy(&Owner());
    return;
  }
  gcInstance = this;
  Register(this);
  registered_ = true;
  // The object lives for the whole run: the engine's scene is never switched, so nothing to mark.
  engine::Engine* engine = engine::Engine::Current();
  // Keeps the display from going dark while the player thinks without touching the screen.
  if (engine) engine->GetDevice().SetScreenSleepAllowed(false);
  if (engine::Scene* scene = Owner().GetScene()) adManagerIns = scene->FindObjectOfType<AdManager>(true);
  ResolveSceneReferences();
  GetObjectVar();
  LoadMatchChoices();
  HideSocialWithoutProvider();
  InitPushMessaging();
}

// Looks up canvases first and then the panels below them. The order matters, because each
// FindBelow starts from a member that an earlier line has filled; moving a child above its parent
// would search below an old or null reference.
void GameController::GetObjectVar() {
  engine::Scene* scene = Owner().GetScene();
  if (!scene) return;
  auto canvas = [scene](std::string_view name) -> engine::GameObject* {
    engine::GameObject* found = scene->Find(name);
    if (!found) engine::Log::Debug("shell: canvas \"" + std::string(name) + "\" is not in the scene");
    return found;
  };
  mainCanvas = canvas("MainCanvas");
  loginCanvas = canvas("LoginCanvas");
  gameoverCanvas = canvas("GameOverCanvas");
  internetConCanvas = canvas("InternetConnectionCanvas");
  MMstartAfterCanvas = canvas("MMStartAfter");
  maintenanceCanvas = canvas("MaintenanceCanvas");
  dailyBonusCanvas = canvas("DailyBonusCanvas");
  leaderboardCanvas = canvas("LeaderboardCanvas");
  launchCanvas = canvas("LaunchCanvas");
  preloaderCanvas = canvas("PreloaderCanvas");
  loginPanel = FindBelow(loginCanvas, "LoginPanel", "loginPanel");
  // Where a path ends in SafeArea, the member holds that inner layer and not the named panel.
  // Switching it on or off leaves the outer panel's own active flag alone.
  profileEditPanel = FindBelow(loginCanvas, "ProfileEditPanel/SafeArea", "profileEditPanel");
  homePanel = FindBelow(mainCanvas, "HomePanel/SafeArea", "homePanel");
  playingScreen = FindBelow(mainCanvas, "PlayingScreenBg/SafeArea", "playingScreen");
  internetConPanel = FindBelow(internetConCanvas, "InternetConPanel", "internetConPanel");
  versionPanel = FindBelow(mainCanvas, "VersionPanel", "versionPanel");
  SelectBoardSizePanel = FindBelow(mainCanvas, "BoardSizePanel", "SelectBoardSizePanel");
  SelectPlayerColorPanel = FindBelow(mainCanvas, "ColorSelectionPanel", "SelectPlayerColorPanel");
  selectRoomPanel = FindBelow(mainCanvas, "SelectRoomPanel", "selectRoomPanel");
  matchDetailsPanel = FindBelow(mainCanvas, "MatchDetailsPanel", "matchDetailsPanel");
  // Starts from matchDetailsPanel, so it has to stay below the line that assigns it.
  matchPanel = FindBelow(matchDetailsPanel, "MatchPanel", "matchPanel");
  waitingPanel = FindBelow(matchDetailsPanel, "WaitingPanel", "waitingPanel");
  multiplayerPlayingScreen =
      FindBelow(mainCanvas, "MultiplayerPlayingScreenBg/SafeArea", "multiplayerPlayingScreen");
  notEnoughWingsPanel = FindBelow(mainCanvas, "NotEnoughWingsPanel", "notEnoughWingsPanel");
  lbPanel = FindBelow(leaderboardCanvas, "LBPanel/SafeArea", "lbPanel");
  connectingPanel = FindBelow(mainCanvas, "ConnectingPanel/SafeArea", "connectingPanel");
  rewardAdPanel = FindBelow(mainCanvas, "RewardAdPanel", "rewardAdPanel");
  iOSSharePanel = FindBelow(mainCanvas, "iOSSharePanel", "iOSSharePanel");
  preloaderPanel = FindBelow(preloaderCanvas, "PreloaderPanel", "preloaderPanel");
  rewardVideoObj = FindBelow(homePanel, "RewardVideo", "rewardVideoObj");
  // Third link of a chain: homePanel is already the SafeArea layer, so the whole path is
  // MainCanvas/HomePanel/SafeArea/RewardVideo/RewardWingsAmt/TimeText. If homePanel is missing,
  // neither reward object can be found.
  rewardAdObj = FindBelow(rewardVideoObj, "RewardWingsAmt/TimeText", "rewardAdObj");
  quitPopUp = FindBelow(gameoverCanvas, "QuitPopUp", "quitPopUp");
  moreGamePanel = FindBelow(gameoverCanvas, "MoreGamePanel", "moreGamePanel");
  gameoverPanel = FindBelow(gameoverCanvas, "GameOverPanel", "gameoverPanel");
  popUP = FindBelow(gameoverCanvas, "PopUp", "popUP");
  quitGamePanel = FindBelow(gameoverCanvas, "QuitGamePanel", "quitGamePanel");
  multiplayerGameOverPanel = FindBelow(gameoverCanvas, "MultiplayerGameOverPanel", "multiplayerGameOverPanel");
  multiplayerQuitGamePanel = FindBelow(gameoverCanvas, "MultiplayerQuitGamePanel", "multiplayerQuitGamePanel");
  userProfilePanel = FindBelow(gameoverCanvas, "UserProfilePanel", "userProfilePanel");
  rateUsPanel = FindBelow(mainCanvas, "RateUsPanel", "rateUsPanel");
  SetVideoiconData();
}

void GameController::Start() {
  if (!registered_) return;
  Show(launchCanvas);
  StartCloseLaunchPanel();
  StartSetConnectingText();
}

void GameController::OnDestroy() {
  // Both tests matter: a duplicate was never registered, and an instance that is no longer the
  // current one must not clear the reference to its successor.
  if (!registered_ || gcInstance.Get() != this) return;
  gcInstance = nullptr;
  Register(nullptr);
}

// ---------------------------------------------------------------- launch screen

void GameController::StartCloseLaunchPanel() { StartCoroutine(CloseLaunchPanel()); }
void GameController::StartSetConnectingText() { StartCoroutine(SetConnectingText()); }

engine::Routine GameController::CloseLaunchPanel() {
  // The wait suspends this routine alone; frames and Update go on while the launch screen is up.
  co_await engine::Wait{3};
  Hide(internetConPanel);
  Hide(launchCanvas);
  // Start-up leads into login or home exactly once, as soon as the launch screen is gone.
  CheckLastLogin();
}

// Runs beside CloseLaunchPanel on its own timer. The widget is looked up again for each text, so
// nothing is held across the wait.
engine::Routine GameController::SetConnectingText() {
  SetChildText(launchCanvas, "Panel/ConnectingText", "Connecting ...");
  co_await engine::Wait{10};
  SetChildText(launchCanvas, "Panel/ConnectingText", "Loading Game Data ...");
}

// ---------------------------------------------------------------- back key and quit

void GameController::Update() {
  if (!registered_) return;
  // Lines written by the push-messaging completion on its worker thread reach the log here.
  push::MainThreadLog::Drain();
  engine::Engine* engine = engine::Engine::Current();
  // Tested after the drain, so queued log lines are written in each frame and not just in those
  // with a back key press.
  if (!engine || !engine->input.BackKeyPressedThisFrame()) return;
  // While the confirmation is open, another press does nothing, which avoids requesting a second
  // banner.
  if (IsShown(quitGamePanel)) return;
  if (adManagerIns) adManagerIns->RequestMiddleBanner();
  else engine::Log::Debug("shell: no ad manager; the quit confirmation shows without its centre banner");
  Show(quitGamePanel);
}

void GameController::CloseGame() {
  // The banner belongs to the quit confirmation, so both answers, leaving and staying, drop it.
  DropMiddleBanner();
  if (engine::Engine* engine = engine::Engine::Current()) engine->GetDevice().Quit();
}

void GameController::StayInGame() {
  DropMiddleBanner();
  Hide(quitGamePanel);
}

// ---------------------------------------------------------------- small shared operations

void GameController::DropMiddleBanner() {
  // Cleared even without an ad manager, so the flag cannot stay set after the confirmation closes.
  isMiddleBannerVisible = false;
  if (adManagerIns) adManagerIns->DestroyMiddleBanner();
}

// A null panel skips just the hiding: the banner, the interstitial preloader and the selection
// menu are handled either way.
void GameController::ClosePanel(engine::GameObject* panel) {
  if (adManagerIns) adManagerIns->HideBanner();
  StartInterstitialPreLoader();
  if (panel) panel->SetActive(false);
  else engine::Log::Debug("shell: ClosePanel without a panel; nothing hidden");
  ResetBoardColorSelectionMenu();
}

void GameController::CloseConnectingPanel() { Hide(connectingPanel); }

// ---------------------------------------------------------------- inspection

void GameController::Inspect(InspectWriter& out) const {
  out.Field("bSize", bSize);
  // Written as text; a level other than Hard is reported as kLevelNormal.
  out.Field("computerLevel", computerLevel == rules::ComputerLevel::Hard ? kLevelHard : kLevelNormal);
  out.Field("boardSize", boardSize);
  out.Field("myClr", myClr);
  out.Field("myColor", myColor);
  out.Field("isDbCollected", isDbCollected);
  out.Field("isOpenLB", isOpenLB);
  out.Field("isFUTrue", isFUTrue);
  out.Field("isSetting", isSetting);
  out.Field("isFBImageSave", isFBImageSave);
  out.Field("isLaunchGame", isLaunchGame);
  out.Field("isMiddleBannerVisible", isMiddleBannerVisible);
  out.Field("adtype", adtype);
}

}  // namespace game
