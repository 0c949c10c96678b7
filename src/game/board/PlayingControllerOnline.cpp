// The match driver's online half: the seats of the online playing screen, the board the server
// asked for, the turns the server starts and the turn rings.
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/OnlineLink.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/board/Timer.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/Shell.hpp"

namespace game {

namespace {

// Returns null when the panel, the named object or its Text is missing, and logs which name
// failed, so callers skip that one text and carry on.
engine::Text* ChildText(const engine::Ref<engine::GameObject>& panel, std::string_view name) {
  engine::GameObject* object = panel ? panel->FindInDescendants(name) : nullptr;
  auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
  if (!text) engine::Log::Debug("PlayingController: online seat text \"" + std::string(name) + "\" not found");
  return text;
}

void SetChildText(const engine::Ref<engine::GameObject>& panel, std::string_view name, const std::string& value) {
  if (engine::Text* text = ChildText(panel, name)) text->text = value;
}

// Name and picture of one online seat.
void ShowRecord(const engine::Ref<engine::GameObject>& panel, std::string_view nameText, std::string_view imageHolder,
                const PlayerInfo& record) {
  // The name is written before the picture is looked up, so a seat whose picture is missing still
  // shows who sits there.
  SetChildText(panel, nameText, record.un);
  engine::GameObject* holder = panel ? panel->FindInDescendants(imageHolder) : nullptr;
  engine::GameObject* picture = holder ? holder->Find("Image") : nullptr;
  auto* image = picture ? picture->GetComponent<ProfileImage>() : nullptr;
  if (!image) {
    engine::Log::Debug("PlayingController: online seat picture \"" + std::string(imageHolder) + "\" not found");
    return;
  }
  image->SetProfileImage(record.pp);
  image->SetUserID(record._id);
}

// Finds the timer on the marker object below a seat panel. Null means there is no ring to drive,
// and both callers test for it.
Timer* Ring(const engine::Ref<engine::GameObject>& panel, std::string_view marker) {
  engine::GameObject* object = panel ? panel->FindInDescendants(marker) : nullptr;
  auto* timer = object ? object->GetComponent<Timer>() : nullptr;
  if (!timer)
    engine::Log::Debug("PlayingController: no turn ring \"" + std::string(marker) + "\" on the online screen");
  return timer;
}

}  // namespace

// Builds the online match in a fixed order. The seats come first because
// SetInitMultiplayerGameControl writes scores into the panels found there and picks sprites and
// the first turn from the seat tags.
void PlayingController::SetBoardOnStart() {
  SetUserNamesImg();
  RectGrid* grid = gridInstace.Get();
  if (!grid) {
    engine::Log::Debug("PlayingController: online board not built: no RectGrid");
    return;
  }
  // The board is square, and both dimensions must be set before InitCells, which builds for the
  // current rows and cols. ClearGrid runs in between so that no cells of an earlier match remain.
  grid->rows = OnlineLink::Current().BoardSize();
  grid->cols = OnlineLink::Current().BoardSize();
  grid->ClearGrid();
  grid->InitCells();
  SetInitMultiplayerGameControl();
}

// Finds the two seat panels, fills them and decides which seat tag is this device's. The score,
// ring and turn methods all depend on these panels and tags, so they need this to have run.
void PlayingController::SetUserNamesImg() {
  Shell* shell = gameControllerIns.Get();
  if (!shell) {
    engine::Log::Debug("PlayingController: online seats not set: no GameController");
    return;
  }
  MPlayingScreen = shell->Entry(ShellScreen::MultiplayerPlaying).Get();
  MRedPlayerOneInfo = FindBelow(MPlayingScreen.Get(), "MRedDisplay", "MRedPlayerOneInfo");
  MGreenPlayerTwoInfo = FindBelow(MPlayingScreen.Get(), "MGreenDisplay", "MGreenPlayerTwoInfo");

  // This has to follow the two lookups above, since it searches the panels they have just stored.
  HideAwayMarks();  // new seats: nobody is away yet
  const OnlineLink& match = OnlineLink::Current();
  const bool iAmUserInfo = PlayerData::_myid == match.UserInfo()._id;
  const PlayerInfo& own = iAmUserInfo ? match.UserInfo() : match.CompInfo();
  const PlayerInfo& opponent = iAmUserInfo ? match.CompInfo() : match.UserInfo();
  // Red is the PlayerOne seat and green the PlayerTwo seat; only the owner changes. With "Red" the
  // own record goes to the red panel and myPlayerTag is PlayerOne. Any other colour puts the
  // opponent there and makes myPlayerTag PlayerTwo.
  if (shell->MatchColor() == "Red") {
    ShowRecord(MRedPlayerOneInfo, "PlayerOneName", "PlayerOneImage", own);
    ShowRecord(MGreenPlayerTwoInfo, "PlayerTwoName", "PlayerTwoImage", opponent);
    myPlayerTag = std::string(AllTags::PlayerOne);
    oppPlayerTag = std::string(AllTags::PlayerTwo);
  } else {
    ShowRecord(MRedPlayerOneInfo, "PlayerOneName", "PlayerOneImage", opponent);
    ShowRecord(MGreenPlayerTwoInfo, "PlayerTwoName", "PlayerTwoImage", own);
    oppPlayerTag = std::string(AllTags::PlayerOne);
    myPlayerTag = std::string(AllTags::PlayerTwo);
  }
}

void PlayingController::GetUserData(engine::GameObject& userObject) {
  // The caller may pass the picture object itself or something above it.
  engine::GameObject* picture = userObject.Name() == "Image" ? &userObject : userObject.FindInDescendants("Image");
  auto* image = picture ? picture->GetComponent<ProfileImage>() : nullptr;
  if (!image) {
    engine::Log::Debug("PlayingController: \"DUP\" not sent: no profile picture below \"" + userObject.Name() + "\"");
    return;
  }
  OnlineLink::Current().AskProfile(image->myid);
}

// Starts the ring of whoever currentPlayer names, so the turn must be assigned first. The other
// seat's ring is not touched; TurnStopTimerAnim empties that one.
void PlayingController::TurnStartTimerAnim() {
  const bool red = currentPlayer == AllTags::PlayerOne;
  if (Timer* ring = red ? Ring(MRedPlayerOneInfo, "RedAnim") : Ring(MGreenPlayerTwoInfo, "GreenAnim"))
    ring->StartTimer(OnlineLink::Current().TurnLength());
}

// Takes a player id, not a seat tag: the own id maps to the own seat and any other id to the
// opponent's. If that tag names neither seat, no ring is stopped.
void PlayingController::TurnStopTimerAnim(std::string_view tos) {
  const std::string& seat = tos == PlayerData::_myid ? myPlayerTag : oppPlayerTag;
  Timer* ring = nullptr;
  if (seat == AllTags::PlayerOne)
    ring = Ring(MRedPlayerOneInfo, "RedAnim");
  else if (seat == AllTags::PlayerTwo)
    ring = Ring(MGreenPlayerTwoInfo, "GreenAnim");
  if (ring) ring->StopTimer();
}

// Opens play on a freshly built board: zero scores, letter sprites in the own seat's colour and
// the first mover. It starts no ring.
void PlayingController::SetInitMultiplayerGameControl() {
  SetChildText(MRedPlayerOneInfo, "PlayerOneScore", "0");
  SetChildText(MGreenPlayerTwoInfo, "PlayerTwoScore", "0");
  isBoardIntialized = true;
  SetSelectionBoxInit();
  if (myPlayerTag == AllTags::PlayerOne)
    SetSelectorSprites("Sprites/RedS", "Sprites/RedO");
  else
    SetSelectorSprites("Sprites/GreenS", "Sprites/GreenO");
  // For example, when the first mover's id is ours and we sit on green, currentPlayer becomes
  // PlayerTwo and isMyTurn true.
  const bool mine = OnlineLink::Current().FirstMover() == PlayerData::_myid;
  currentPlayer = mine ? myPlayerTag : oppPlayerTag;
  isMyTurn = mine;
}

void PlayingController::SwitchOnlinePlayerTurn(std::string_view tos) {
  // The turn is handed over before the ring starts, because TurnStartTimerAnim reads
  // currentPlayer.
  GiveOnlineTurn(tos == PlayerData::_myid);
  TurnStartTimerAnim();
}

// Sets whose turn it is without touching the rings, so that RestoreOnlineBoard can use it too and
// then resume the ring at the time left.
void PlayingController::GiveOnlineTurn(bool mine) {
  if (mine) {
    currentPlayer = myPlayerTag;
    isMyTurn = true;
    if (currentPlayer == AllTags::PlayerOne)
      SetSelectorSprites("Sprites/RedS", "Sprites/RedO");
    else
      SetSelectorSprites("Sprites/GreenS", "Sprites/GreenO");
    // The selector is chosen by seat, not by ownership: red uses mySelector and green uses
    // oppSelector, even when green is this device's own seat.
    SwitchSelectionBox(currentPlayer == AllTags::PlayerOne ? mySelector : oppSelector);
  } else {
    currentPlayer = oppPlayerTag;
    isMyTurn = false;
    SetSelectionBoxInit();
  }
}

// Replaces the seat's score text with the mover score held by OnlineLink at this moment. Nothing
// is added up here, so that score must already belong to the player given in tos.
void PlayingController::MultiSOSCountDisplay(std::string_view tos) {
  const std::string& seat = tos == PlayerData::_myid ? myPlayerTag : oppPlayerTag;
  if (seat == AllTags::PlayerOne)
    SetChildText(MRedPlayerOneInfo, "PlayerOneScore", std::to_string(OnlineLink::Current().MoverScore()));
  else
    SetChildText(MGreenPlayerTwoInfo, "PlayerTwoScore", std::to_string(OnlineLink::Current().MoverScore()));
}

}  // namespace game
