#include "server/store/AccountId.hpp"

#include <charconv>
#include <limits>

namespace server {

std::string AccountIdText(AccountId id) { return std::to_string(id); }

std::optional<AccountId> ParseAccountId(std::string_view text) {
  if (text.empty() || text.size() > 19 || text.front() == '0') {
    return std::nullopt;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  AccountId id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size() || id <= 0) {
    return std::nullopt;
  }
  return id;
}

}  // namespace server
