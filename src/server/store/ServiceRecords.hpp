#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/AccountId.hpp"

namespace server {

// The daily bonus as a user sees it now: "dab", "COLLECT_COINS", "BONUS_DAY". When today's bonus
// has been collected, day and amount are the ones collected today.
struct BonusState {
  bool available = false;
  int day = 1;
  std::int64_t amount = 0;
};

enum class ClaimStatus {
  Failed,
  Ok,
  AlreadyClaimed,  // today's bonus was paid before; nothing moved
  UnknownUser,
};

struct BonusClaim {
  ClaimStatus status = ClaimStatus::Failed;
  int day = 0;
  std::int64_t amount = 0;
  std::int64_t coins = 0;  // the balance after the claim (or as it stands when nothing moved)
};

// The reward-video counters "videocnt", "vcoins", "nextvideo": videos the user may still watch in
// the current window, coins per video, and seconds until a video becomes available again (0 while
// one is available now).
struct VideoState {
  int remaining = 0;
  std::int64_t coinsPerVideo = 0;
  std::int64_t secondsToNext = 0;
};

enum class VideoCreditStatus {
  Failed,
  Credited,
  AlreadyCredited,  // this event id was paid before: a replay, harmless
  NoSlot,           // no video left in the current window
  UnknownUser,
  BadRequest,       // event id not [A-Za-z0-9_-]{1,64}, or the account is not a person
};

struct VideoCredit {
  VideoCreditStatus status = VideoCreditStatus::Failed;
  std::int64_t coins = 0;  // the balance afterwards
  VideoState video;        // the counters afterwards
};

// One line of the leaderboard ("top10" rows and "user").
struct BoardEntry {
  AccountId id = 0;
  std::string name;
  std::string picture;
  std::int64_t coins = 0;
};

// The best people by coins (ties: the earlier account first) and the asking user's own line with
// its 1-based rank. Robots and the house are never listed. user is empty for an unknown id or a
// non-person; rank is then 0.
struct LeaderboardPage {
  bool ok = false;
  std::vector<BoardEntry> top;
  std::optional<BoardEntry> user;
  std::int64_t rank = 0;
};

}  // namespace server
