#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"
#include "game/Inspectable.hpp"
#include "game/board/CellMap.hpp"
#include "game/board/CubeIndex.hpp"
#include "rules/ComputerLevel.hpp"
#include "rules/Match.hpp"

namespace engine {
class GameObject;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace game {

class AdManager;
class AudioManager;
class Cell;
class Shell;
class RectGrid;
struct RestoredMatch;

// The match driver: turns taps into letter choices and moves, places letters, has the rules
// (rules::Match) play each move for the S-O-S lines it completes, the points and whether the turn
// stays, draws the lines in the scorer's colour, passes or keeps the turn, lets the computer move
// after a pause, and ends a match on the device after 3 s with the rules' winner or a draw. The
// rules are the one place the game's rules live; the driver holds no rule of its own. It also binds the playing screen's and the game-over panel's widgets and
// prepares each match.
//
// It is not the shell: it never opens screens of its own accord except the result panel at the end
// of a match on the device. The online match (seats from the server, sending moves, the server's
// scores and turns) belongs to the online handlers, which use PlaceCellValue, DrawSOSLine and the
// selection-box helpers.
//
// Scene: type "PlayingController" on the "GameController" object, next to the shell. It reads no
// properties. At its first start it looks up, through the shell's registry:
//   playingScreen (the offline screen's "SafeArea"): "RedDisplay" and "GreenDisplay", and in them
//     "PlayerOneScore", "PlayerOneName", "PlayerOneImage", "RedAnim" / "PlayerTwoScore",
//     "PlayerTwoName", "PlayerTwoImage", "GreenAnim";
//   gameoverPanel: "RedSOSTxt", "GreenSOSTxt", "RedSOSLabel", "GreenSOSLabel", "WinText",
//     "WinDisplay" and in it "TotalWInTxt" (names are searched anywhere below their parent);
//   popUP, board and the shell's interstitial pre-loader.
// The letter buttons are the active objects tagged "S_Selector" / "O_Selector" (SpriteRenderer and
// BoxCollider2D each), so the shell shows its selectionBox before a match starts. Templates:
// "Prefabs/PlayerOne/s_image", "Prefabs/PlayerOne/o_image", "Prefabs/PlayerTwo/s_image",
// "Prefabs/PlayerTwo/o_image", "Prefabs/vertline". A later duplicate destroys its object.
class PlayingController final : public engine::BehaviourOf<PlayingController>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "PlayingController";

  static constexpr std::string_view kPlayerOneS = "Prefabs/PlayerOne/s_image";
  static constexpr std::string_view kPlayerOneO = "Prefabs/PlayerOne/o_image";
  static constexpr std::string_view kPlayerTwoS = "Prefabs/PlayerTwo/s_image";
  static constexpr std::string_view kPlayerTwoO = "Prefabs/PlayerTwo/o_image";
  static constexpr std::string_view kVertLine = "Prefabs/vertline";
  static constexpr std::string_view kRedLine = "RedLine";
  static constexpr std::string_view kGreenLine = "GreenLine";
  static constexpr float kDimmedAlpha = 0.4f;
  static constexpr double kPopUpSeconds = 1.5;
  static constexpr float kComputerPauseMin = 1.0f;
  static constexpr float kComputerPauseMax = 1.5f;
  static constexpr double kGameOverSeconds = 3.0;

  // ---- Process-wide state (reset for every test through engine::ProcessState) ----
  static engine::Ref<PlayingController> instance;
  static bool isBoardIntialized;     // taps are taken only when true
  static std::string currentPlayer;  // "PlayerOne", "PlayerTwo", or empty after a screen reset
  static std::string myPlayerTag;    // online: the local user's seat
  static std::string oppPlayerTag;   // online: the opponent's seat
  static bool issosoccure;           // set while checking a move that made a line
  static int playerOneSOS;
  static int PlayerTwoSOS;
  static bool isComputer;     // against the computer (it sits in PlayerTwo)
  static bool isLocalPlayer;  // two people on this device
  static bool isOnlinePlayer;
  static bool isMyTurn;       // the device takes a move now
  static bool isGameOver;

  // ---- Cell maps (keyed by cell key; they reference the grid's cells) ----
  CellMap allCells;
  CellMap emptyCells;
  CellMap filledCells;  // in the order the cells were filled

  engine::Ref<RectGrid> gridInstace;
  std::string mySelector;   // letter of the PlayerOne seat ("S_Selector", "O_Selector" or empty)
  std::string oppSelector;  // letter of the PlayerTwo seat or of the computer
  std::string sosSelector;  // letter of the move being placed
  // Which computer plays PlayerTwo; the shell sets it before each match against the computer.
  rules::ComputerLevel computerLevel = rules::ComputerLevel::Normal;

  // Templates, owned by Resources.
  const engine::GameObject* playeroneS = nullptr;
  const engine::GameObject* playeroneO = nullptr;
  const engine::GameObject* playertwoS = nullptr;
  const engine::GameObject* playertwoO = nullptr;
  const engine::GameObject* vertline = nullptr;

  engine::Ref<engine::SpriteRenderer> sSelector;
  engine::Ref<engine::SpriteRenderer> oSelector;
  engine::Ref<engine::Text> playerOneCntTxt;
  engine::Ref<engine::Text> playerTwoCntTxt;
  engine::Ref<engine::Text> playerOneLabel;
  engine::Ref<engine::Text> playerTwoLabel;
  engine::Ref<engine::GameObject> playerOneImage;
  engine::Ref<engine::GameObject> playerTwoImage;
  engine::Ref<engine::Text> redSOS;
  engine::Ref<engine::Text> greenSOS;
  engine::Ref<engine::Text> redSOSLabel;
  engine::Ref<engine::Text> greenSOSLabel;
  engine::Ref<engine::Text> winText;
  engine::Ref<engine::GameObject> winDisplay;
  engine::Ref<engine::Text> totalWinTxt;
  int totalWin = 0;
  engine::Ref<engine::GameObject> redPlayerOneInfo;
  engine::Ref<engine::GameObject> greenPlayerTwoInfo;
  // The online playing screen and its seat panels; bound by the online set-up.
  engine::Ref<engine::GameObject> MPlayingScreen;
  engine::Ref<engine::GameObject> MRedPlayerOneInfo;
  engine::Ref<engine::GameObject> MGreenPlayerTwoInfo;

  engine::Ref<Shell> gameControllerIns;
  engine::Ref<AudioManager> audioManagerIns;
  engine::Ref<AdManager> adManagerIns;

  // ---- Set-up ----
  void GetObjectVar();
  void SetForStart();
  void SetOnStart();

  // ---- Moves ----
  // The move of the seat whose turn it is: placement, then the line check.
  void SelectCell(Cell& selectedcell);
  // Placement only (no line check, no send); for moves reported by the server. False when no
  // letter was chosen (the selector pop-up shows instead).
  bool PlaceCellValue(Cell& selectedcell);
  void CheckSOSoccure(Cell& cell);
  void DrawSOSLine(Cell& centerCell, CubeIndex dir, std::string_view lineClr);
  void Switchplayerturn();
  void SwitchSelectionBox(std::string_view selector);
  void SetSelectionBoxInit();
  void SwitchOfflinePlayerTurnAnim();
  // The computer's move (PlayerTwo). Normal: the first completing move of its scan, else a random
  // one. Hard: the stronger computer of the rules, which also looks at what a move gives away.
  void StartCompTurn();
  // Ends a match on the device: the result panel with the points and the winner.
  void GameOver();
  // Called by the grid when it clears the board: empties the three cell maps and ends the match the
  // pending timed routines belong to, so a computer move or a game over scheduled for it is dropped.
  void OnBoardCleared();

  // ---- Online match: seats, board start, turns and turn rings ----
  // The online board: seats, a boardsize x boardsize board from "PD", then play opens.
  void SetBoardOnStart();
  // The online seats: the local user on the side of the colour chosen in the lobby (red is
  // PlayerOne), names and pictures from the "PD" records.
  void SetUserNamesImg();
  // Asks for the profile of the player shown on a seat panel ("DUP" with the picture's user id).
  void GetUserData(engine::GameObject& userObject);
  // Starts the ring of the side whose turn it is, for the length of the last "TST".
  void TurnStartTimerAnim();
  // Empties the ring of the side of user `tos`.
  void TurnStopTimerAnim(std::string_view tos);
  // Opens play on a board just built: scores "0", letter buttons in the local user's colour, the
  // first turn to the player "PD" named.
  void SetInitMultiplayerGameControl();
  // A turn starts ("TST") for user `tos`.
  void SwitchOnlinePlayerTurn(std::string_view tos);
  // Shows the server's points of the last move result on the side of user `tos`.
  void MultiSOSCountDisplay(std::string_view tos);

  // ---- Coming back to a running online match (PlayingControllerRestore.cpp) ----
  // Rebuilds the online board of a match signed in to again: the seats (SetUserNamesImg), a board
  // of the size the server holds, every letter and line in its writer's colour, both scores, and
  // the turn with its ring at the time left. The next "MOUR" and "TST" go on from there.
  void RestoreOnlineBoard(const RestoredMatch& match);
  // The "reconnecting…" mark on the opponent's side of the online screen (false hides it).
  void ShowOpponentAway(bool away);
  // Both sides' marks go (new seats, the result).
  void HideAwayMarks();
  static constexpr std::string_view kAwayMark = "ReconnectingMark";

  // ---- Timed routines ----
  engine::Routine SelectorPopUp();        // the shell's popUP for 1.5 s
  engine::Routine DelaybeforeTurn();      // 1.0 to 1.5 s, then StartCompTurn
  engine::Routine DelayBeforeGameOver();  // 3 s, then GameOver

  // ---- Engine lifecycle ----
  void Awake() override;
  void Start() override;   // GetObjectVar, then SetForStart
  void Update() override;  // tap handling
  void OnDestroy() override;
  // currentPlayer, the mode flags, both scores, the three selectors and the map sizes.
  void Inspect(InspectWriter& out) const override;

 private:
  void HandleTap();
  void ChooseLetter(engine::GameObject& button);
  // The template of sosSelector for the current seat.
  const engine::GameObject* LetterTemplate() const;
  // The move just placed in `cell`, played by the rules on the position before it: the lines, and
  // playerOneSOS / PlayerTwoSOS updated. Nothing (and no points) when the board or the move is not
  // one the rules play.
  std::optional<rules::MoveReport> PlayByTheRules(const Cell& cell);
  void ScoreLine(Cell& centre, CubeIndex dir);
  void SetSelectorSprites(std::string_view sPath, std::string_view oPath);
  // The online turn to the local user (`mine`) or the opponent: the seat, isMyTurn and the letter
  // buttons; the ring is the caller's.
  void GiveOnlineTurn(bool mine);
  engine::GameObject* FindBelow(engine::GameObject* parent, std::string_view name, std::string_view field) const;

  bool registered_ = false;  // this one is `instance`
  // Counts cleared boards; a timed routine acts only on the board it was started for.
  int boardEpoch_ = 0;
};

}  // namespace game
