#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The store's key of a user, robot or the house account. On the wire it travels as its decimal
// text ("UserId", "_id", the ad network's viewer id).
using AccountId = std::int64_t;

std::string AccountIdText(AccountId id);
// The id a decimal text names: digits only, no sign, no leading zero, positive, within range.
std::optional<AccountId> ParseAccountId(std::string_view text);

}  // namespace server
