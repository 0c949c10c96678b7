#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Object.hpp"
#include "game/Inspectable.hpp"
#include "game/Shell.hpp"
#include "rules/ComputerLevel.hpp"

namespace engine {
class PropertyBag;
class Engine;
class Text;
}  // namespace engine

namespace game {

class AdManager;
class VideoAdManager;

// The application shell: the one object that drives the game's screens. It lives on the scene
// object "GameController" for the whole run, looks up every canvas and panel it works with by name
// when it is created (the screen registry below) and runs the screen operations the buttons are
// bound to ("GameController.GameWithComp", ...). The parts of the game below the shell reach it
// through the Shell interface it implements (Shell::Current()), never through this header; its
// operations are grouped below by what they serve, and each group's work lives in its own
// GameController*.cpp.
//
// It is not the match driver (PlayingController), the profile (Player) or the ad manager: it only
// shows and hides screens, fills the shell's texts and hands over to those components.
//
// A screen is shown by activating its object and hidden by deactivating it. Six registry entries
// hold the "SafeArea" child of their screen (profileEditPanel, homePanel, playingScreen,
// multiplayerPlayingScreen, lbPanel, connectingPanel): lookups start below that child, but
// Show/Hide/IsShown act on the named panel above it.
class GameController final : public engine::ComponentOf<GameController, Shell>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "GameController";

  // ---- Process-wide state (reset for every test through engine::ProcessState) ----
  static engine::Ref<GameController> gcInstance;  // the single shell; the first created stays
  // The flags isSetting, isFBImageSave, isLaunchGame, isMiddleBannerVisible and adtype, and the
  // screen helpers Show, Hide, SetShown, IsShown and ScreenOf, are Shell's (GameController::isSetting).

  // ---- Screen registry, filled by GetObjectVar in this order ----
  engine::Ref<engine::GameObject> mainCanvas;          // "MainCanvas"
  engine::Ref<engine::GameObject> loginCanvas;         // "LoginCanvas"
  engine::Ref<engine::GameObject> gameoverCanvas;      // "GameOverCanvas"
  engine::Ref<engine::GameObject> internetConCanvas;   // "InternetConnectionCanvas"
  engine::Ref<engine::GameObject> MMstartAfterCanvas;  // "MMStartAfter"
  engine::Ref<engine::GameObject> maintenanceCanvas;   // "MaintenanceCanvas"
  engine::Ref<engine::GameObject> dailyBonusCanvas;    // "DailyBonusCanvas"
  engine::Ref<engine::GameObject> leaderboardCanvas;   // "LeaderboardCanvas"
  engine::Ref<engine::GameObject> launchCanvas;        // "LaunchCanvas"
  engine::Ref<engine::GameObject> preloaderCanvas;     // "PreloaderCanvas"
  engine::Ref<engine::GameObject> loginPanel;          // LoginCanvas/LoginPanel
  engine::Ref<engine::GameObject> profileEditPanel;    // LoginCanvas/ProfileEditPanel/SafeArea
  engine::Ref<engine::GameObject> homePanel;           // MainCanvas/HomePanel/SafeArea
  engine::Ref<engine::GameObject> playingScreen;       // MainCanvas/PlayingScreenBg/SafeArea
  engine::Ref<engine::GameObject> internetConPanel;    // InternetConnectionCanvas/InternetConPanel
  engine::Ref<engine::GameObject> versionPanel;        // MainCanvas/VersionPanel
  engine::Ref<engine::GameObject> SelectBoardSizePanel;    // MainCanvas/BoardSizePanel
  engine::Ref<engine::GameObject> SelectPlayerColorPanel;  // MainCanvas/ColorSelectionPanel
  engine::Ref<engine::GameObject> selectRoomPanel;     // MainCanvas/SelectRoomPanel
  engine::Ref<engine::GameObject> matchDetailsPanel;   // MainCanvas/MatchDetailsPanel
  engine::Ref<engine::GameObject> matchPanel;          // .../MatchDetailsPanel/MatchPanel
  engine::Ref<engine::GameObject> waitingPanel;        // .../MatchDetailsPanel/WaitingPanel
  engine::Ref<engine::GameObject> multiplayerPlayingScreen;  // MainCanvas/MultiplayerPlayingScreenBg/SafeArea
  engine::Ref<engine::GameObject> notEnoughWingsPanel; // MainCanvas/NotEnoughWingsPanel
  engine::Ref<engine::GameObject> lbPanel;             // LeaderboardCanvas/LBPanel/SafeArea
  engine::Ref<engine::GameObject> connectingPanel;     // MainCanvas/ConnectingPanel/SafeArea
  engine::Ref<engine::GameObject> rewardAdPanel;       // MainCanvas/RewardAdPanel
  engine::Ref<engine::GameObject> iOSSharePanel;       // MainCanvas/iOSSharePanel
  engine::Ref<engine::GameObject> preloaderPanel;      // PreloaderCanvas/PreloaderPanel
  engine::Ref<engine::GameObject> rewardVideoObj;      // homePanel/RewardVideo
  // The object carrying the reward countdown (RewardTimer): homePanel/RewardVideo/RewardWingsAmt/TimeText.
  engine::Ref<engine::GameObject> rewardAdObj;
  engine::Ref<engine::GameObject> quitPopUp;           // GameOverCanvas/QuitPopUp
  engine::Ref<engine::GameObject> moreGamePanel;       // GameOverCanvas/MoreGamePanel
  engine::Ref<engine::GameObject> gameoverPanel;       // GameOverCanvas/GameOverPanel
  engine::Ref<engine::GameObject> popUP;               // GameOverCanvas/PopUp
  engine::Ref<engine::GameObject> quitGamePanel;       // GameOverCanvas/QuitGamePanel
  engine::Ref<engine::GameObject> multiplayerGameOverPanel;  // GameOverCanvas/MultiplayerGameOverPanel
  engine::Ref<engine::GameObject> multiplayerQuitGamePanel;  // GameOverCanvas/MultiplayerQuitGamePanel
  engine::Ref<engine::GameObject> userProfilePanel;    // GameOverCanvas/UserProfilePanel
  // Not in the registry proper, but the rate offer shows it: MainCanvas/RateUsPanel.
  engine::Ref<engine::GameObject> rateUsPanel;

  // ---- References set with the scene (component properties, scene paths resolved at creation) ----
  engine::Ref<engine::GameObject> selectionBox;      // "selectionBox": the S/O letter selector
  engine::Ref<engine::GameObject> board;             // "board": the object carrying RectGrid
  std::vector<engine::Ref<engine::GameObject>> btn;  // "btn": the settings buttons
  engine::Ref<AdManager> adManagerIns;               // found by type at creation

  // ---- Shell state ----
  // Rows and columns of the next match on the device: the last pick on the Size panel, kept in the
  // preference store; 7 until the user picks.
  int bSize = kDefaultBoardSize;
  // The computer of the next match against it: the last pick on the Size panel, kept like bSize.
  rules::ComputerLevel computerLevel = rules::ComputerLevel::Normal;
  int boardSize = 0;            // board size sent when asking for an online opponent
  std::string myClr = "Red";    // colour picked on the colour panel
  std::string myColor;          // colour confirmed for the online match (unset: empty)
  bool isDbCollected = false;   // the daily bonus was claimed in this run
  bool isOpenLB = false;        // the leaderboard was asked for and has not been closed
  bool isFUTrue = false;        // the server forces an update

  // ---- Start-up, registry and navigation ----
  void GetObjectVar();
  void StartCloseLaunchPanel();        // starts the CloseLaunchPanel routine
  void StartSetConnectingText();       // starts the SetConnectingText routine
  void CloseGame();                    // confirm of "QuitGamePanel"
  void StayInGame();                   // cancel of "QuitGamePanel"
  void ClosePanel(engine::GameObject* panel);
  void CloseConnectingPanel() override;
  void InitPushMessaging();
  static void OnTokenReceived(std::string_view sender, std::string_view token);
  static void OnMessageReceived(std::string_view sender, std::string_view messageFrom);

  // ---- Login, home and profile edit ----
  void CheckLastLogin();
  void GetPrefsDataLogin();
  void OpenLoginScreen();
  void PlayASAGuest();
  void PlayASAFBUser(std::string_view ne);
  void ResetFBHome(std::string_view ne);
  void OpenProfileEditPanel();
  void SaveProfileChange();
  void ResetToHome();
  // ResetToHome without its sign-in: the screens, the board and the home values (and a maintenance
  // screen kept back during an online match).
  void ReturnHome();
  // The sign-in of a return home: "SP" or "SPFB" by the login type.
  void SignInAgain();
  void ResetPlaying();
  void SetUserName();
  void SetProfileImg();
  void SetCoins();
  void SetUserCoins(std::string_view coins);
  void SetCoinsOnScreens(std::string_view coins);

  // ---- Game-mode entry (offline) and the colour choice the resets go back to ----
  void GameWithComp();
  void TwoPlayerOffline();
  void SetProfileImageOfflinePlayingScreen();
  void OpenSelectBoardSizePanel();
  // Takes 5, 7 or 9: highlights it, keeps it for the next matches on the device and closes the
  // panel. Any other size is dropped.
  void ChangeBoardSize(int size);
  // Takes "Normal" or "Hard": highlights it and keeps it for the next matches against the computer.
  // The panel stays open for the size.
  void ChangeComputerLevel(std::string_view level);
  static constexpr int kDefaultBoardSize = 7;
  static constexpr std::string_view kLevelNormal = "Normal";
  static constexpr std::string_view kLevelHard = "Hard";
  void ChangePlayerColor(std::string_view clr);
  void ResetBoardColorSelectionMenu();

  // ---- Game over (matches on the device) ----
  void Home();          // home button of the playing screen: asks to leave
  void ExitGame();      // cancel of "QuitPopUp": stays in the match
  void ContinueGame();  // confirm of "QuitPopUp": leaves the match for home
  void RestartGame();   // button of the result panel: home

  // ---- Interstitials and the reward-video button ----
  void StartInterstitialPreLoader() override;  // starts the preloader routine (1 s, then an interstitial)
  void DisplayInterstialAds();
  void SetVideoiconData();

  // ---- Share, rate, more games and settings ----
  void FBLike();
  void TwitterLike();
  void RateUs();
  void MoreGame();
  void CloseMoreGamePanel();
  void OpenGame(std::string_view gameName);
  void Setting();
  void StartOpenShareOrRateUS();  // starts the OpenShareOrRateUS routine
  void OpeniOSSharePopup();
  void ShareiOSLink();
  void OpenStorePage();  // the game's page in the platform's store (rating, updates)

  // ---- Version and connectivity screens (GameControllerVersion.cpp), maintenance screens
  // (GameControllerMaintenance.cpp) ----
  void VersionCanvasOpen(bool fu, bool upv) override;  // the update prompt; `fu` also sets isFUTrue
  void UpdateGameNow();                       // "UpdateNow": the game's store page
  void UpdateGameLatter();                    // "UpdateLatter": hides the prompt
  // Both wait while an online match runs (from "PD" to the return home), and show then.
  void DisplayMMMessage(int timeLeft, std::string_view msgText);  // maintenance notice + countdown
  // Also takes the user out of the lobby, which the server has closed. The screen closes and the
  // game signs in again when its countdown ends.
  void MMScreenOpen(int timeLeft, std::string_view msgText);
  void CloseInternetPanel();                  // hides the no-internet panel, stops the watch
  void StopInternetCheck();                   // stops the watch only
  void CloseMMMessage();                      // the notice's own button: hides the maintenance notice
  // The two countdowns: `mObj` shows `msg` followed by the remaining time, once a second. The
  // maintenance screen's ends the screen.
  engine::Routine DMMNTimer(int t, std::string msg, engine::Ref<engine::Text> mObj);
  engine::Routine MaintanceMScreenOpen(int t, std::string msg, engine::Ref<engine::Text> mObj);

  // ---- Network next steps and the early connection at start-up (GameControllerNet.cpp) ----
  void SetOMData() override;    // "OM" in the guest form
  void SetFBOMData() override;  // "OM" in the social form
  void LBData() override;       // "LB" with [""]
  void StartCheckSocketConnectAvailable();
  engine::Routine CheckSocketConnectAvailable();

  // ---- Online lobby and match ----
  void TwoPlayerOnline();              // home's online button: online sign-in ("OM")
  void OpenSelectPlayerColorPanel();   // after "OMR": the colour panel, boardSize 7
  void OpenSelectRoomPanel();          // colour confirmed: the room panel with the last sign-in balance
  void SelectRoom(int betAmount);      // a room button: "BTC" with its bet
  void ConnectWithPlayer();            // on "BTCR": "WR", then the match panel
  void WaitForOpponent();              // the match panel, opponent being sought
  void SetMatchPanel();                // on "PD": both players on the match panel
  void WaitForOpponentJoin();          // on "GST": starts the WaitForJoin lead-in
  void OpenPlayingScreen();            // the end of the lead-in: the online board opens
  void BackFromMatchDetails();         // back button of the match panel: leaves the lobby
  void OpenOutOfWings();               // on "OUC": not enough wings for the room
  void CloseNotEnoughWingsPanel();
  void GetRSTData(const nlohmann::ordered_json* data);  // on "RST": the record, then the result panel
  void OpenMultiplayerWinScreen();
  void CloseWinScreen();               // result panel's close: "HOME", then home
  void MultiplayerHome();              // online screen's home button: asks to leave
  void StayInMultiplayerGame();        // "No" of the online quit panel
  void QuitMultiplayerGame();          // "Yes" of the online quit panel: home, then "BL"
  // Stops every running lead-in, so leaving the lobby never opens the online screen later.
  void CancelWaitForJoin();
  // The 5.5 s lead-in from "GST" to the online playing screen, with the coin flight.
  engine::Routine WaitForJoin();
  // The match's first message came before the lead-in's end (this device's frames ran slower than
  // the server's clock): the lead-in stops where it is and the board opens at once.
  void EndLeadIn() override;
  // The online seats under the waiting panel: the lead-in's last part before the board opens.
  void ShowLeadInSeats();
  // Every lead-in's end, on time or cut short: the board opens, and an opponent still away keeps
  // the mark the new seats would drop.
  void LeadInOver();

  // ---- Coming back to a running online match (GameControllerRejoin.cpp) ----
  // On "MS": every screen the sign-in opened goes, the seats follow the server's (PlayerOne red),
  // and the online playing screen opens in the received state; in the lead-in, under the waiting
  // panel until the server's lead-in is over, then as at the end of a normal one.
  void ResumeOnlineMatch();
  engine::Routine ResumeLeadIn(double seconds);

  // ---- Private tables: play a friend by code (GameControllerFriends.cpp) ----
  // Over the room panel: "Play a friend" opens the bet picker, whose bets send "FT"; "FTR" shows
  // the code panel (the code, the bet, share, cancel: "FC"). "Enter code" opens the code field,
  // whose "Join" sends "FJ". Both friends then go through the match panel and the lead-in of a
  // room pairing. A refusal ("FX") is said on the friend panel it concerns.
  enum class FriendSide { None, Creator, Joiner };
  void OpenFriendBetPanel();           // the room panel's "Play a friend"
  void OpenFriendTable(int bet);       // a bet of the picker: "FT"
  void CloseFriendBetPanel();
  void OpenFriendCodePanel();          // on "FTR": the code panel
  void ShareFriendCode();              // the share sheet: the invitation with the code (and link)
  void CancelFriendTable();            // "FC" while the table is open, back to the room panel
  void OpenEnterCodePanel();           // the room panel's "Enter code"; takes a link's code
  void JoinFriendTable();              // "FJ" with the typed code
  void CloseEnterCodePanel();
  void FriendTableTaken();             // on "FJR": the match panel, opponent sought
  void FriendTableRefused();           // on "FX": its sentence on the panel it concerns
  void FriendPairingArrived();         // on "PD", first: a waiting creator's match panel
  void CloseFriendPanels();            // on "OUC" and leaving the lobby
  // The room panel opened: a code a page's link brought opens the Enter-code panel with it.
  void OfferLinkedTable();
  // The sentence a refusal's reason shows; the table's creator reads some reasons its own way.
  static std::string FriendRefusalText(std::string_view why, FriendSide side);
  FriendSide friendSide = FriendSide::None;  // whose friend panels, or pairing under way, these are
  bool friendTableOpen = false;              // the user's own table waits for the friend
  bool friendFieldHooked = false;            // the code field upper-cases what is typed

  // ---- Rematch and "Play again" on the online result panel (GameControllerRematch.cpp) ----
  // The result panel's second button: "Rematch" after a match between two people (the server
  // pairs the two again when both ask within its window, "RMR" telling the states between),
  // "Play again" after a robot match (the same room once more), nothing after an opponent left.
  void OfferRematch();                    // on "RST", after the result panel opened
  void Rematch();                         // the button: "RM", or the room again
  void ShowRematchOffer();                // on "RMR"
  void RematchPairing();                  // on "PD", first: the rematch's match panel
  void RematchRefused();                  // on "OUC", first: home under the not-enough-wings panel
  engine::Routine RematchCountdown();     // the offer's seconds on the note, once a second
  static constexpr double kRematchSeconds = 15.0;    // the server's window
  static constexpr double kRematchEndSeconds = 2.5;  // an ended offer's word stays this long

  // ---- Daily bonus, reward video, leaderboard, user profile, social sign-in (GameControllerServices.cpp) ----
  void OpenMenuScreenOnStart();   // after "SPR": the daily bonus when due, then home
  void StartCollectDBAftertime();  // starts CollectDBAftertime
  engine::Routine CollectDBAftertime();  // 3 s, then the claim
  void CheckDBFromOM();           // after "OMR": the daily bonus when due (claimed at once)
  void CollectCoins();            // "CC" [""], at most once a run; then the rate-or-share offer
  void DBCanvasClose();           // on "CCR": the daily-bonus coin flight closes the screen
  // A bonus panel whose claim was already sent in this run gets no "CCR": it closes by itself.
  engine::Routine CloseUnclaimedDailyBonus();
  void VDSend() override;                  // "VD" [null]
  void OpenRewardPanel();         // after "SVDR"
  void OpenLeaderBoard();         // the home screen's leaderboard button
  void OpenLeaderBoardCanvas(const nlohmann::ordered_json& top10);
  void SetUserDataOnLBScreen(int rank);
  void CloseLeaderboard() override;
  void CloseLeaderBoardFromButton();
  void OpenUserProfile();         // after "DUPR"
  void CloseUserProfile();
  // The login screen's social button: signs in with the platform's provider, then PlayASAFBUser.
  void SocialLogin();
  // Hides the social buttons where the platform has no sign-in provider.
  void HideSocialWithoutProvider();
  VideoAdManager* VideoAds() const;  // the video-ad component on the shell's object
  bool isDbClaimPending = false;     // "CC" was sent and its "CCR" has not come yet

  // ---- Shell: what the parts below reach the shell for (GameControllerShell.cpp) ----
  const engine::Ref<engine::GameObject>& Entry(ShellScreen screen) const override;
  const std::string& MatchColor() const override { return myColor; }
  bool UpdateForced() const override { return isFUTrue; }
  bool PlayRewardedVideo();
  void RewardVideoArrived();

  // ---- Engine lifecycle ----
  void Awake() override;
  void Start() override;   // first frame: the launch screen
  void Update() override;  // the back key
  void OnDestroy() override;
  void Load(const engine::PropertyBag& bag) override;
  void Inspect(InspectWriter& out) const override;

  // The timed routines themselves (started through the Start... operations above).
  engine::Routine CloseLaunchPanel();
  engine::Routine SetConnectingText();
  engine::Routine InterstitialPreLoader();
  engine::Routine OpenShareOrRateUS();

 private:
  void ResolveSceneReferences();
  engine::GameObject* FindBelow(const engine::Ref<engine::GameObject>& parent, std::string_view path,
                                std::string_view field) const;
  void SetChildText(const engine::Ref<engine::GameObject>& parent, std::string_view path, std::string_view text) const;
  // bSize and computerLevel from the preference store; a stored value the panel does not offer is
  // ignored.
  void LoadMatchChoices();
  // The "Selected" badges of the Size panel follow bSize and computerLevel.
  void ShowMatchChoices();
  void DropMiddleBanner();
  void EnterOfflineMatch(bool computer);
  void BuildOfflineBoard();
  void EndMaintenanceScreen();
  void OpenDeferredMaintenance();
  // Home from the lobby's panels, when any shows; nothing is sent.
  void LeaveLobby();

  // A maintenance message kept back while an online match runs: when it is due and its text.
  struct DeferredMaintenance {
    engine::Clock::Micros due = 0;
    std::string text;
  };

  // Scene paths of the references set with the scene, as the scene file names them.
  std::string selectionBoxPath_;
  std::string boardPath_;
  std::vector<std::string> btnPaths_;
  bool registered_ = false;  // this one is gcInstance (a duplicate destroys itself)
  // Online: the lead-ins started by "GST" or by an "MS" in the lead-in and not yet over (a second
  // "GST" starts a second one).
  std::vector<engine::RoutineRef> joinRoutines_;
  // An online match is paired or running: from "PD" until the screens go home.
  bool onlineMatchOn_ = false;
  std::optional<DeferredMaintenance> deferredNotice_;
  std::optional<DeferredMaintenance> deferredScreen_;
  engine::RoutineRef maintenanceCountdown_;

  // Rematch (GameControllerRematch.cpp): what the result panel's second button shows.
  enum class RematchStep { None, Offered, Waiting, Asked, Starting, Ended, PlayAgain };
  void ShowRematchStep(RematchStep step, std::string_view label);
  void LeaveResultPanel();
  RematchStep rematchStep_ = RematchStep::None;
  // "RM" went out for the match on the panel: a "PD" now is the rematch's.
  bool rematchAsked_ = false;
  engine::Clock::Micros rematchEnds_ = 0;
  engine::RoutineRef rematchTimer_;
};

// Registers the shell's component type and every "GameController.*" operation, and subscribes the
// shell to the network manager's events.
void RegisterShell(engine::Engine& engine);
// The subscriptions alone: to the network manager's events (GameControllerShell.cpp) and to the
// records the network side stores (GameControllerRecords.cpp).
void ListenToNetAsShell();
void ListenToRecordsAsShell();

}  // namespace game
