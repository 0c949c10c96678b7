#pragma once

#include <nlohmann/json_fwd.hpp>

#include "server/store/AccountRecords.hpp"
#include "server/store/ServiceRecords.hpp"

namespace server {

// The "data" objects of the account-service replies, with exactly the keys the client's strict
// readers accept. Numbers go out as JSON numbers, "dab" as a JSON boolean.

// "SPR" / "OMR": "UserId", "ult", "un", "pp", "coins", "dab", "COLLECT_COINS", "BONUS_DAY", "video".
nlohmann::ordered_json UserRecordPayload(const SignInResult& signIn);
// The counters object {"videocnt", "vcoins", "nextvideo"}.
nlohmann::ordered_json VideoCounters(const VideoState& video);
// "VDR" / "SVDR": {"video": counters}.
nlohmann::ordered_json VideoPayload(const VideoState& video);
// "LBR": {"top10": [rows], "user": {"_id","un","pp","coins"}, "rank": n}; "user" and "rank" only for
// a listed person.
nlohmann::ordered_json LeaderboardPayload(const LeaderboardPage& board);
// "DUPR": {"userInfo": {"_id","un","pp","coins","result": {"win","lose","tie"}}}.
nlohmann::ordered_json ProfilePayload(const User& user);
// "UC": {"coins": n}.
nlohmann::ordered_json CoinsPayload(std::int64_t coins);

}  // namespace server
