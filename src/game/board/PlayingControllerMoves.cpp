// The match driver's moves: tap handling, placement, the move played by the rules (lines, points,
// turn kept or passed, board full), line drawing and the turn switch of the two modes on the device.
#include <optional>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/BoardSnapshot.hpp"
#include "game/board/Cell.hpp"
#include "game/board/OnlineLink.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/present/AudioManager.hpp"
#include "rules/Line.hpp"
#include "rules/Match.hpp"

namespace game {

namespace {

void SetAlpha(engine::SpriteRenderer* renderer, float alpha) {
  // Ignores a null renderer, so callers can pass a button that was not found.
  if (renderer) renderer->color.a = alpha;
}

// Any value but S yields S, so it is meant for the two selector tags alone; ChooseLetter gets its
// button from HandleTap, which has checked the tag.
std::string_view OtherSelector(std::string_view selector) { return selector == Selectors::S ? Selectors::O : Selectors::S; }

}  // namespace

void PlayingController::Update() {
  // isMyTurn is false while the computer thinks and after an online move was sent, so taps made
  // then are discarded and not queued.
  if (!isBoardIntialized || !isMyTurn) return;
  const engine::Input& input = engine::Engine::Current()->input;
  // Acting on the release gives one action per tap, however long the pointer is held.
  if (!input.PointerReleasedThisFrame()) return;
  // A tap on a pop-up's button over the board belongs to the button, not to the cell beneath.
  if (input.ReleaseTakenByInterface()) {
    engine::Log::Debug("board tap ignored: it landed on the interface");
    return;
  }
  HandleTap();
}

// Converts the tap to a world position, takes the collider there and lets its tag decide between
// choosing a letter and making a move.
void PlayingController::HandleTap() {
  auto& engine = *engine::Engine::Current();
  auto& scene = engine.GetScene();
  engine::Camera* camera = engine::Camera::Main(scene);
  if (!camera) {
    engine::Log::Debug("PlayingController: tap dropped: no camera");
    return;
  }
  const engine::Vec3 world = camera->ScreenToWorld(engine.input.PointerPosition(), engine.GetDevice().ScreenSize());
  engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint(scene, {world.x, world.y});
  if (!hit) return;
  engine::GameObject& object = hit->Owner();
  if (object.CompareTag(Selectors::S) || object.CompareTag(Selectors::O)) {
    ChooseLetter(object);
  } else if (object.CompareTag(AllTags::EmptyCell)) {
    // The EmptyCell tag is what protects a written cell: PlaceCellValue replaces it with the
    // seat's name, and does not itself check whether the cell is free.
    if (Cell* cell = object.GetComponent<Cell>()) SelectCell(*cell);
  }
  // A filled cell or a placed letter takes no tap.
}

void PlayingController::ChooseLetter(engine::GameObject& button) {
  // The button's tag doubles as the stored letter, which is why the selector strings can be
  // compared with Selectors::S and Selectors::O.
  const std::string& selector = button.Tag();
  bool highlight = false;
  if (currentPlayer == AllTags::PlayerOne) {
    mySelector = selector;
    highlight = true;
  } else if (currentPlayer == AllTags::PlayerTwo) {
    oppSelector = selector;
    // Against the computer, PlayerTwo's letter is set by StartCompTurn, so the person's buttons
    // must not light up for it.
    highlight = !isComputer;
  }
  // Also covers an empty currentPlayer: no letter was stored, so there is no sound and no
  // highlight.
  if (!highlight) return;
  if (auto* audio = audioManagerIns.Get()) audio->SelectorSound();
  SetAlpha(button.GetComponent<engine::SpriteRenderer>(), 1.f);
  if (engine::GameObject* other = engine::Engine::Current()->GetScene().FindWithTag(OtherSelector(selector)))
    SetAlpha(other->GetComponent<engine::SpriteRenderer>(), kDimmedAlpha);
}

const engine::GameObject* PlayingController::LetterTemplate() const {
  const bool one = currentPlayer == AllTags::PlayerOne;
  // Any letter other than S selects an O template, so PlaceCellValue rejects unknown selectors
  // before it calls this.
  if (sosSelector == Selectors::S) return one ? playeroneS : playertwoS;
  return one ? playeroneO : playertwoO;
}

// All refusals come before the first change to the cell or the maps, so false means the board is
// as it was.
bool PlayingController::PlaceCellValue(Cell& selectedcell) {
  if (currentPlayer == AllTags::PlayerOne) {
    sosSelector = mySelector;
  } else if (currentPlayer == AllTags::PlayerTwo) {
    sosSelector = oppSelector;
  } else {
    engine::Log::Debug("PlayingController: move at " + selectedcell.Key() + " dropped: no seat has the turn");
    return false;
  }
  if (sosSelector.empty()) {
    StartCoroutine(SelectorPopUp());
    return false;
  }
  if (sosSelector != Selectors::S && sosSelector != Selectors::O) {
    engine::Log::Debug("PlayingController: move at " + selectedcell.Key() + " dropped: \"" + sosSelector +
                       "\" is not a letter");
    return false;
  }

  // Stored before the line check, because PlayByTheRules reads the letter back from the cell.
  selectedcell.celltype = sosSelector;
  if (const engine::GameObject* letter = LetterTemplate()) {
    // The picture becomes a child of the cell at zero offset, so it sits on the cell. If the
    // template is missing, the move still counts.
    engine::GameObject* copy =
        engine::Engine::Current()->GetScene().Instantiate(*letter, &selectedcell.Owner(), engine::Vec3{}, 0.f);
    if (copy) copy->SetName(std::string(AllTags::Player));
  } else {
    engine::Log::Debug("PlayingController: letter picture at " + selectedcell.Key() + " not drawn: template missing");
  }
  // From here on the cell no longer matches EmptyCell in HandleTap, so it takes no further taps.
  selectedcell.Owner().SetTag(currentPlayer);

  const std::string key = selectedcell.Key();
  // The key moves from one map to the other. Switchplayerturn and StartCompTurn take an empty
  // emptyCells as a full board, so skipping the removal would keep a match from ending.
  emptyCells.Remove(key);
  filledCells.Add(key, &selectedcell);  // a key already there keeps its place in the fill order
  return true;
}

void PlayingController::SelectCell(Cell& selectedcell) {
  if (!PlaceCellValue(selectedcell)) return;
  // Online means neither of the two modes on the device; isOnlinePlayer is not consulted.
  const bool online = !isComputer && !isLocalPlayer;
  if (isMyTurn && online) {
    OnlineLink::Current().SendMove(selectedcell);
    // The server answers the move; until then the device takes no other.
    isMyTurn = false;
    SetSelectionBoxInit();
  }
  // Runs online too, so the lines of one's own move are drawn at once without waiting for the
  // server.
  CheckSOSoccure(selectedcell);
}

// The rules play the move on the position before it (points and seat as the driver holds them):
// they find the lines, count the points and say whether the turn stays and the board is full. The
// driver sounds and draws each line, shows the points and carries out the turn decision.
void PlayingController::CheckSOSoccure(Cell& cell) {
  const bool online = !isComputer && !isLocalPlayer;
  std::optional<rules::MoveReport> report = PlayByTheRules(cell);
  if (report && !report->lines.Empty()) {
    for (const rules::Line& line : report->lines) {
      // The rules speak in their own coordinates; converting to the key string gives the form
      // under which allCells holds the cell.
      Cell* centre = allCells.Find(CubeIndex::FromRules(line.centre).ToString());
      if (centre) ScoreLine(*centre, CubeIndex::FromRules(line.dir));
    }
    // PlayByTheRules has already updated both counters, so only the mover's text needs to catch
    // up.
    if (report->mover == rules::Seat::PlayerOne) {
      if (auto* text = playerOneCntTxt.Get()) text->text = std::to_string(playerOneSOS);
    } else if (auto* text = playerTwoCntTxt.Get()) {
      text->text = std::to_string(PlayerTwoSOS);
    }
  }

  if (online) return;  // the server decides turns and scores
  issosoccure = false;
  // A move the rules could not play is treated like one without a line: the turn passes, so the
  // match does not get stuck.
  if (!report || !report->keepsTurn) {
    Switchplayerturn();
    return;
  }
  // A line on the last cell keeps the turn but leaves nowhere to write, and since Switchplayerturn
  // is not called on this path, the end must be scheduled here.
  if (report->boardFull) {
    StartCoroutine(DelayBeforeGameOver());
  } else if (isComputer && currentPlayer == AllTags::PlayerTwo) {
    // The computer gets its next move from here because no turn switch follows. A person who keeps
    // the turn needs nothing, as isMyTurn is still true.
    StartCoroutine(DelaybeforeTurn());
  }
}

std::optional<rules::MoveReport> PlayingController::PlayByTheRules(const Cell& cell) {
  RectGrid* grid = gridInstace.Get();
  const int cols = grid ? grid->cols : 0;
  const int rows = grid ? grid->rows : 0;
  // The cell is already in filledCells at this point, so it is passed along to be left out;
  // otherwise the rules would see it as taken.
  auto before = SnapshotBoard(cols, rows, allCells, filledCells, &cell);
  if (!before) {
    engine::Log::Debug("PlayingController: lines of " + cell.Key() + " not checked: board of " + std::to_string(cols) +
                       " x " + std::to_string(rows) + " is not playable");
    return std::nullopt;
  }
  // A new match is built for each move from the driver's seat and scores, so no rules state has to
  // be kept in step between moves.
  rules::Match match(*before, SeatOfTag(currentPlayer), playerOneSOS, PlayerTwoSOS);
  const rules::MoveReport report = match.Play(cell.index.ToRules(), LetterOfSelector(cell.celltype));
  if (!report.Accepted()) {
    engine::Log::Debug("PlayingController: lines of " + cell.Key() + " not checked: the rules refuse the move");
    return std::nullopt;
  }
  // Copied back only after the move was accepted, so a refusal leaves both scores unchanged.
  playerOneSOS = match.Score(rules::Seat::PlayerOne);
  PlayerTwoSOS = match.Score(rules::Seat::PlayerTwo);
  return report;
}

// One line of the move: sounded and drawn in the scorer's colour. The points are the rules'.
void PlayingController::ScoreLine(Cell& centre, CubeIndex dir) {
  issosoccure = true;
  if (currentPlayer == AllTags::PlayerOne) {
    if (auto* audio = audioManagerIns.Get()) audio->LineDrawSound();
    DrawSOSLine(centre, dir, kRedLine);
  } else if (currentPlayer == AllTags::PlayerTwo) {
    if (auto* audio = audioManagerIns.Get()) audio->LineDrawSound();
    DrawSOSLine(centre, dir, kGreenLine);
  }
}

void PlayingController::DrawSOSLine(Cell& centerCell, CubeIndex dir, std::string_view lineClr) {
  if (!vertline) {
    engine::Log::Debug("PlayingController: line at " + centerCell.Key() + " not drawn: template missing");
    return;
  }
  auto& engine = *engine::Engine::Current();
  const auto rotation = static_cast<float>(rules::LineRotation(dir.ToRules()));
  // One template serves every direction: the copy is attached to the centre cell and turned by the
  // angle the rules give for dir.
  engine::GameObject* copy = engine.GetScene().Instantiate(*vertline, &centerCell.Owner(), engine::Vec3{}, rotation);
  if (!copy) return;
  if (auto* renderer = copy->GetComponent<engine::SpriteRenderer>())
    renderer->SetSprite(engine.GetResources().LoadSprite("Sprites/" + std::string(lineClr)));
}

void PlayingController::Switchplayerturn() {
  if (!isComputer && !isLocalPlayer) return;  // online turns come from the server
  // The last cell was filled without a line, so no seat gets the turn and the result follows after
  // the pause.
  if (emptyCells.Empty()) {
    StartCoroutine(DelayBeforeGameOver());
    return;
  }
  if (isComputer) {
    // Tests the seat before it changes below. If PlayerTwo, the computer, has just moved, the turn
    // goes to the person and taps open; if PlayerOne has just moved, they close.
    isMyTurn = currentPlayer == AllTags::PlayerTwo;
  } else {
    isMyTurn = true;
  }

  if (currentPlayer == AllTags::PlayerOne) {
    currentPlayer = std::string(AllTags::PlayerTwo);
    if (isLocalPlayer) {
      // Gives PlayerTwo an S when no letter was chosen yet, so the second person can write
      // straight away; a letter chosen earlier is kept from turn to turn.
      if (oppSelector.empty()) oppSelector = std::string(Selectors::S);
      SetSelectorSprites("Sprites/GreenS", "Sprites/GreenO");
      SwitchSelectionBox(oppSelector);
    }
    SwitchOfflinePlayerTurnAnim();
  } else if (currentPlayer == AllTags::PlayerTwo) {
    currentPlayer = std::string(AllTags::PlayerOne);
    if (isLocalPlayer) {
      SetSelectorSprites("Sprites/RedS", "Sprites/RedO");
      SwitchSelectionBox(mySelector);
    }
    SwitchOfflinePlayerTurnAnim();
  }

  // Must follow the switch above, since both this test and the one in StartCompTurn look for
  // PlayerTwo in the seat.
  if (isComputer && currentPlayer == AllTags::PlayerTwo) StartCoroutine(DelaybeforeTurn());
}

// An empty selector matches neither branch and leaves both buttons as they are.
void PlayingController::SwitchSelectionBox(std::string_view selector) {
  if (selector == Selectors::S) {
    SetAlpha(sSelector.Get(), 1.f);
    SetAlpha(oSelector.Get(), kDimmedAlpha);
  } else if (selector == Selectors::O) {
    SetAlpha(oSelector.Get(), 1.f);
    SetAlpha(sSelector.Get(), kDimmedAlpha);
  }
}

void PlayingController::SetSelectionBoxInit() {
  auto& scene = engine::Engine::Current()->GetScene();
  engine::GameObject* s = scene.FindWithTag(Selectors::S);
  engine::GameObject* o = scene.FindWithTag(Selectors::O);
  sSelector = s ? s->GetComponent<engine::SpriteRenderer>() : nullptr;
  oSelector = o ? o->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (!sSelector || !oSelector)
    engine::Log::Debug("PlayingController: letter buttons not found: is the selection box shown?");
  // Both buttons are dimmed so that neither looks chosen; choosing a letter or switching turns
  // lights one again.
  SetAlpha(sSelector.Get(), kDimmedAlpha);
  SetAlpha(oSelector.Get(), kDimmedAlpha);
}

void PlayingController::SwitchOfflinePlayerTurnAnim() {
  const bool red = currentPlayer == AllTags::PlayerOne;
  engine::GameObject* redAnim = redPlayerOneInfo ? redPlayerOneInfo->FindInDescendants("RedAnim") : nullptr;
  engine::GameObject* greenAnim = greenPlayerTwoInfo ? greenPlayerTwoInfo->FindInDescendants("GreenAnim") : nullptr;
  // The two markers get opposite states, so one is lit at a time; any seat other than PlayerOne
  // lights the green one.
  if (redAnim) redAnim->SetActive(red);
  if (greenAnim) greenAnim->SetActive(!red);
  if (!redAnim || !greenAnim) engine::Log::Debug("PlayingController: turn marker not switched: RedAnim or GreenAnim missing");
}

}  // namespace game
