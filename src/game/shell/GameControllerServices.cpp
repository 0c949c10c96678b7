// The shell's screens around the matches: the home screen after sign-in with the daily bonus, the
// reward-video button and reward panel, the leaderboard screen, another user's profile panel, and
// the social sign-in button. The records they show are held by Leaderboard, Duprofile, VideoData
// and the user records; the requests go through the network manager.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "game/net/Duprofile.hpp"
#include "game/net/Leaderboard.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/UserData.hpp"
#include "game/net/ValueText.hpp"
#include "game/net/VideoData.hpp"
#include "game/present/AdManager.hpp"
#include "game/present/LeaderBoard.hpp"
#include "game/present/RewardTimer.hpp"
#include "game/present/VideoAdManager.hpp"
#include "game/present/WingAnim.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/profile/StoreDataPrefs.hpp"
#include "game/shell/GameController.hpp"
#include "platform/social/SocialSignIn.hpp"

namespace game {
namespace {

// The network manager for a request; none is a Warning naming it.
NetworkManager* Net(std::string_view what) { return NetworkManager::ForRequest(what); }

// The home screen's bonus panel stands this long before CollectDBAftertime claims it. If the bonus
// was already claimed and answered, the unclaimed wait below follows, so the panel closes about 3
// + 2 = 5 seconds after opening.
constexpr double kClaimDelaySeconds = 3.0;
// A bonus panel that gets no claim (already claimed in this run) stays this long after the claim
// step, so the user has seen it, and then closes.
constexpr double kUnclaimedBonusSeconds = 2.0;


// Seconds as decimal text ("3600", "12.5"); nothing for anything else.
std::optional<float> ParseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  while (end && *end == ' ') ++end;
  // The whole text must be a number, apart from spaces at its end: "12.5 " gives 12.5, while "12s"
  // stops at the "s" and gives nothing. strtod also reads "inf" and "nan", which the finite check
  // turns away. A negative number passes, so callers must not take the result as positive.
  if (end == begin || (end && *end != '\0') || !std::isfinite(value)) return std::nullopt;
  return static_cast<float>(value);
}

// Null stands for a missing parent, a missing object or an object without the component. Callers
// then leave out the picture but still fill in the texts around it.
ProfileImage* PictureAt(engine::GameObject* parent, std::string_view path) {
  engine::GameObject* object = parent ? parent->Find(path) : nullptr;
  auto* picture = object ? object->GetComponent<ProfileImage>() : nullptr;
  if (!picture) engine::Log::Debug("shell: no profile picture at \"" + std::string(path) + "\"");
  return picture;
}

// The timer must sit on the label itself; its children are not searched. A null label is accepted
// and ends in the same log line, so callers can pass the result of a lookup unchecked.
void StartCountdown(engine::GameObject* label, float seconds) {
  auto* timer = label ? label->GetComponent<RewardTimer>() : nullptr;
  if (!timer) {
    engine::Log::Debug("shell: reward countdown not started: no RewardTimer on its label");
    return;
  }
  timer->StartCoundownTimer(seconds);
}

// A missing parent or child is only logged, so one absent object does not keep the caller from
// updating the rest of its panel.
void SetActiveAt(engine::GameObject* parent, std::string_view path, bool active) {
  if (engine::GameObject* object = parent ? parent->Find(path) : nullptr) object->SetActive(active);
  else engine::Log::Debug("shell: \"" + std::string(path) + "\" not found; left as it was");
}

LeaderBoard* ListOf(const engine::Ref<engine::GameObject>& canvas) {
  auto* list = canvas ? canvas->GetComponent<LeaderBoard>() : nullptr;
  if (!list) engine::Log::Debug("shell: no LeaderBoard on \"LeaderboardCanvas\"");
  return list;
}

}  // namespace

// ---------------------------------------------------------------- home and daily bonus

void GameController::OpenMenuScreenOnStart() {
  // The bonus opens along with the home screen, not instead of it: the steps below run in either
  // case, and the claim follows later from the coroutine.
  if (UserData::dab) {
    Show(dailyBonusCanvas);
    SetActiveAt(dailyBonusCanvas.Get(), "DBPanel", true);
    // CollectDBAftertime hides this object when it claims, so it has to be switched on again for a
    // later opening in the same run.
    SetActiveAt(dailyBonusCanvas.Get(), "DBPanel/Bg/GetIt", true);
    SetChildText(dailyBonusCanvas, "DBPanel/Bg/CoinText", UserData::collect_coins);
    SetChildText(dailyBonusCanvas, "DBPanel/Bg/CalenderBg/DayTxt", UserData::bonusDay);
    StartCollectDBAftertime();
  }
  SetVideoiconData();
  Show(homePanel);
  SetUserName();
  SetProfileImg();
  SetCoins();
  // OpenLeaderBoard sets this flag and CloseLeaderboard clears it, so it is still set here only if
  // the leaderboard was asked for and not closed since. Clearing it before the request makes one
  // sign-in repeat the request once.
  if (isOpenLB) {
    isOpenLB = false;
    if (NetworkManager* net = Net("the leaderboard asked for before sign-in")) net->CheckSocketConnected("LB");
  }
  Hide(internetConPanel);
  Hide(launchCanvas);
}

void GameController::StartCollectDBAftertime() { StartCoroutine(CollectDBAftertime()); }

engine::Routine GameController::CollectDBAftertime() {
  // The claim does not depend on the panel: if something hides the canvas during the wait,
  // CollectCoins still runs and sends a first claim.
  co_await engine::Wait{kClaimDelaySeconds};
  SetActiveAt(dailyBonusCanvas.Get(), "DBPanel/Bg/GetIt", false);
  CollectCoins();
}

void GameController::CheckDBFromOM() {
  // The online entry has its own copy of the bonus fields, in OMUserData. Unlike the home screen
  // it claims at once, with no delay, and it leaves the home panel alone.
  if (OMUserData::dab) {
    Show(dailyBonusCanvas);
    SetActiveAt(dailyBonusCanvas.Get(), "DBPanel", true);
    SetChildText(dailyBonusCanvas, "DBPanel/Bg/CoinText", OMUserData::collect_coins);
    SetChildText(dailyBonusCanvas, "DBPanel/Bg/CalenderBg/DayTxt", OMUserData::bonusDay);
    CollectCoins();
  }
  SetVideoiconData();
  SetUserName();
  SetProfileImg();
  SetCoins();
}

// Two flags tell three cases apart. The first call in a run sends the claim. A call while that
// claim is unanswered sends nothing, because the answer will close the panel. A call after the
// answer closes a shown panel by timer. The share-or-rate step follows in all three.
void GameController::CollectCoins() {
  if (!isDbCollected) {
    isDbCollected = true;
    isDbClaimPending = true;
    if (NetworkManager* net = Net("the daily-bonus claim \"CC\"")) net->SendRequest("CC", nlohmann::ordered_json::array({""}));
  } else if (!isDbClaimPending && IsShown(dailyBonusCanvas)) {
    // Claimed and answered earlier in this run: no "CCR" will come to close the panel.
    StartCoroutine(CloseUnclaimedDailyBonus());
  }
  StartOpenShareOrRateUS();
}

engine::Routine GameController::CloseUnclaimedDailyBonus() {
  co_await engine::Wait{kUnclaimedBonusSeconds};
  Hide(dailyBonusCanvas);
}

void GameController::DBCanvasClose() {
  // From here on the claim counts as answered, so a bonus panel opened later in this run is closed
  // by CollectCoins' timer instead of waiting for another reply.
  isDbClaimPending = false;
  // With a WingAnim present the canvas is not hidden here, since the flight starts from the open
  // panel; the direct Hide below serves only a shell without that component.
  if (auto* flight = Owner().GetComponent<WingAnim>()) {
    flight->DBWingsAnim();
    return;
  }
  engine::Log::Debug("shell: no WingAnim on the shell's object; the daily bonus closes without its coin flight");
  Hide(dailyBonusCanvas);
}

// ---------------------------------------------------------------- reward video

// The reward-video counters arrive with the server's video records. Until one has arrived the
// counter is missing, so the button stays hidden (as it is right after creation). A count or a
// waiting time that does not read as a number stops the refresh where it is.
void GameController::SetVideoiconData() {
  // This comes before the early returns, so the connecting panel goes away even when there are no
  // counters or they cannot be read.
  Hide(connectingPanel);
  if (!VideoData::HasCounters()) {
    Hide(rewardVideoObj);
    return;
  }
  Show(rewardVideoObj);
  SetActiveAt(rewardVideoObj.Get(), "RewardWingsAmt", true);
  const std::optional<int> count = ParseInt(VideoData::videocnt);
  if (!count) {
    engine::Log::Debug("shell: reward-video button left as it was: \"videocnt\" is not a whole number");
    return;
  }
  // With "videocnt" at "3" and "vcoins" at "50", the button reads "+50 WINGS" with a count of 3.
  // At "0" or below, the amount gives way to the waiting time.
  if (*count > 0) {
    SetActiveAt(rewardVideoObj.Get(), "RewardWingsAmt/Text", true);
    SetChildText(rewardVideoObj, "RewardWingsAmt/Text", "+" + VideoData::vcoins + " WINGS");
    SetActiveAt(rewardVideoObj.Get(), "RewardWingsAmt/TimeText", false);
    SetActiveAt(rewardVideoObj.Get(), "RewardCount", true);
    SetChildText(rewardVideoObj, "RewardCount/Text", VideoData::videocnt);
    return;
  }
  SetActiveAt(rewardVideoObj.Get(), "RewardWingsAmt/Text", false);
  SetActiveAt(rewardVideoObj.Get(), "RewardWingsAmt/TimeText", true);
  const std::optional<float> seconds = ParseSeconds(VideoData::nextvideo);
  if (!seconds) {
    engine::Log::Debug("shell: reward countdown not started: \"nextvideo\" is not a number");
    return;
  }
  // The timer is looked up on rewardAdObj, a separate reference from the button whose parts are
  // switched here. The count is hidden only after the start, so an unreadable waiting time leaves
  // it as it was.
  StartCountdown(rewardAdObj.Get(), *seconds);
  SetActiveAt(rewardVideoObj.Get(), "RewardCount", false);
}

void GameController::VDSend() {
  // The payload is an array holding one null, not an empty array.
  if (NetworkManager* net = Net("the video request \"VD\"")) net->SendRequest("VD", nlohmann::ordered_json::array({nullptr}));
}

void GameController::OpenRewardPanel() {
  Show(rewardAdPanel);
  // Balance and reward are written before the count is parsed, so they are up to date even when an
  // unreadable count leaves the lower half of the panel unchanged.
  SetChildText(rewardAdPanel, "Bg/Coins", PlayerData::myCoins);
  SetChildText(rewardAdPanel, "Bg/RewardAmt", VideoData::vcoins + " WINGS");
  const std::optional<int> count = ParseInt(VideoData::videocnt);
  if (!count) {
    engine::Log::Debug("shell: reward panel left as it was: \"videocnt\" is not a whole number");
    return;
  }
  // "WatchAgain" and "NextVideo" exclude each other, so each branch switches both; the panel may
  // still show the other one from its last opening.
  if (*count <= 0) {
    SetActiveAt(rewardAdPanel.Get(), "Bg/WatchAgain", false);
    SetActiveAt(rewardAdPanel.Get(), "Bg/NextVideo", true);
    const std::optional<float> seconds = ParseSeconds(VideoData::nextvideo);
    if (!seconds) {
      engine::Log::Debug("shell: reward panel countdown not started: \"nextvideo\" is not a number");
      return;
    }
    // This countdown runs on the panel's own label, apart from the one SetVideoiconData starts for
    // the button, though both take their length from "nextvideo".
    StartCountdown(rewardAdPanel ? rewardAdPanel->Find("Bg/NextVideo/TimeTxt") : nullptr, *seconds);
    return;
  }
  SetActiveAt(rewardAdPanel.Get(), "Bg/WatchAgain", true);
  SetActiveAt(rewardAdPanel.Get(), "Bg/NextVideo", false);
  SetChildText(rewardAdPanel, "Bg/WatchAgain/CoinAmtTxt", "Get " + VideoData::vcoins + " WINGS");
  SetChildText(rewardAdPanel, "Bg/WatchAgain/CountBg/CountText", VideoData::videocnt);
}

VideoAdManager* GameController::VideoAds() const { return Owner().GetComponent<VideoAdManager>(); }

// ---------------------------------------------------------------- leaderboard

void GameController::OpenLeaderBoard() {
  // The panel opens at once with the locally held name, coins and picture. The server's answer
  // later fills the list through OpenLeaderBoardCanvas and replaces the user's line through
  // SetUserDataOnLBScreen.
  if (adManagerIns) adManagerIns->ShowBanner();
  Show(lbPanel);
  if (ProfileImage* picture = PictureAt(lbPanel.Get(), "UserIcon/Image")) {
    // The leaderboard can be opened before sign-in, when there may be no user id to give the
    // picture.
    if (PlayerData::HasUserId()) picture->SetUserID(PlayerData::_myid);
    picture->SetProfileImage(PlayerData::ppID);
  }
  SetChildText(lbPanel, "UserName", PlayerData::userName);
  SetChildText(lbPanel, "UserCoins", PlayerData::myCoins);
  // Set ahead of the request, so that a sign-in completing while the panel is open finds it and
  // asks for the list again.
  isOpenLB = true;
  if (NetworkManager* net = Net("the leaderboard request")) net->CheckSocketConnected("LB");
}

void GameController::OpenLeaderBoardCanvas(const nlohmann::ordered_json& top10) {
  // Showing the panel again is harmless when OpenLeaderBoard already did, and it lets a list that
  // arrives by itself open the screen.
  Show(lbPanel);
  if (LeaderBoard* list = ListOf(leaderboardCanvas)) list->SetTop10Data(top10);
}

void GameController::SetUserDataOnLBScreen(int rank) {
  // These values come from the leaderboard record, not from PlayerData, so the line matches the
  // list it arrived with. Coins are a number here and need converting, whereas PlayerData holds
  // them as text.
  const UserInfo& user = Leaderboard::user;
  if (ProfileImage* picture = PictureAt(lbPanel.Get(), "UserIcon/Image")) {
    picture->SetUserID(user._id);
    picture->SetProfileImage(user.pp);
  }
  SetChildText(lbPanel, "UserName", user.un);
  SetChildText(lbPanel, "UserCoins", std::to_string(user.coins));
  SetChildText(lbPanel, "rank", std::to_string(rank));
}

void GameController::CloseLeaderboard() {
  if (adManagerIns) adManagerIns->HideBanner();
  // Left set, this would make the next sign-in request the list again, and its answer would reopen
  // the panel the user had closed.
  isOpenLB = false;
  if (LeaderBoard* list = ListOf(leaderboardCanvas)) list->ClearLBList();
  Hide(lbPanel);
}

void GameController::CloseLeaderBoardFromButton() {
  // The interstitial preloader belongs to the button alone: ResumeOnlineMatch also calls
  // CloseLeaderboard, while bringing a running match back, and must not start it.
  CloseLeaderboard();
  StartInterstitialPreLoader();
}

// ---------------------------------------------------------------- another user's profile

void GameController::OpenUserProfile() {
  // The panel shows whatever Duprofile holds at this moment, so the record has to be stored before
  // this call.
  Show(userProfilePanel);
  if (ProfileImage* picture = PictureAt(userProfilePanel.Get(), "Bg/UserImage/Image")) {
    picture->SetUserID(Duprofile::_id);
    picture->SetProfileImage(Duprofile::pp);
  }
  SetChildText(userProfilePanel, "Bg/UserName", Duprofile::un);
  SetChildText(userProfilePanel, "Bg/CoinTxt", Duprofile::coins);
  SetChildText(userProfilePanel, "Bg/winGameTxt", Duprofile::result.win);
  SetChildText(userProfilePanel, "Bg/loseGameTxt", Duprofile::result.lose);
}

void GameController::CloseUserProfile() { Hide(userProfilePanel); }

// ---------------------------------------------------------------- social sign-in

void GameController::SocialLogin() {
  platform::social::SignInProvider* provider = platform::social::SocialSignIn::Current();
  if (!provider) {
    engine::Log::Debug("shell: social sign-in is not available on this platform");
    HideSocialWithoutProvider();
    return;
  }
  // The answer may come after the shell is gone, so the callback holds a Ref and checks it instead
  // of capturing the bare pointer.
  engine::Ref<GameController> self(this);
  provider->SignIn([self](platform::social::SignInResult result) {
    GameController* shell = self.Get();
    if (!shell) return;
    // Leaving here before any assignment keeps the current player's data intact when the sign-in
    // is cancelled or fails.
    if (!result.account) {
      engine::Log::Debug("shell: social sign-in ended without an account (" + result.error + ")");
      return;
    }
    const platform::social::SocialAccount& account = *result.account;
    PlayerData::at = account.accessToken;
    PlayerData::email = account.email;
    PlayerData::gender = account.gender;
    PlayerData::fId = account.id;
    // Name and picture go in through the saved data, with the coin balance passed along unchanged.
    // Saving comes before PlayASAFBUser, so the sign-in starts with the account's details in
    // place.
    StoreDataPrefs::SavePlayerData(PrefKeys::kLoginSocial, account.name, account.pictureUrl, PlayerData::myCoins);
    shell->PlayASAFBUser("SPFB");
  });
}

void GameController::HideSocialWithoutProvider() {
  // With a provider present both buttons are left as they are; this function only hides and does
  // not bring a hidden button back.
  if (platform::social::SocialSignIn::Current()) return;
  SetActiveAt(loginPanel.Get(), "FBButton", false);
  SetActiveAt(profileEditPanel.Get(), "FBButton", false);
}

}  // namespace game
