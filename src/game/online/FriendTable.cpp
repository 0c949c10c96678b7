/*
 * Checks the server's replies about a table shared with a friend, keeps their values in static
 * fields, and cleans up codes taken from a page address. Each reader first makes sure the payload
 * has the expected keys, converts the values into locals and assigns the fields last, so a throw
 * part way leaves the earlier values together. A code in "FTR" or "FJR" must already be well
 * formed, while one from an address goes through Normalised before IsCode judges it.
 */
#include "game/online/FriendTable.hpp"

#include <array>
#include <cctype>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "base/Quoted.hpp"
#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/online/OnlineValue.hpp"

namespace game {

std::string FriendTable::code;
int FriendTable::coins = 0;
int FriendTable::seconds = 0;
std::string FriendTable::why;
std::string FriendTable::refusedCode;
std::string FriendTable::linkCode;
std::string FriendTable::linkBase;

namespace {

const bool kRegistered = engine::ProcessState::Register("game.FriendTable", [] {
  FriendTable::code.clear();
  FriendTable::coins = 0;
  FriendTable::seconds = 0;
  FriendTable::why.clear();
  FriendTable::refusedCode.clear();
  FriendTable::linkCode.clear();
  FriendTable::linkBase.clear();
});

constexpr std::array<std::string_view, 10> kReasons{"unknown", "expired", "taken",  "own",  "limit",
                                                    "maintenance", "failed", "bet", "busy", "cancelled"};

// The payload, holding exactly `keys` (in any order): a key more or one missing fails the message.
const nlohmann::ordered_json& Exactly(const nlohmann::ordered_json* data, std::string_view event,
                                      std::initializer_list<std::string_view> keys) {
  const nlohmann::ordered_json& payload = OnlineValue::Payload(data, event);
  // Two passes are needed: this one finds a key too many, the next a key too few. For "FJR", a
  // payload with code, coins and seconds fails here on "seconds", and one with code alone fails
  // below on "coins".
  for (const auto& [key, value] : payload.items()) {
    bool known = false;
    for (std::string_view wanted : keys) known = known || key == wanted;
    if (!known) throw MessageError(std::string(event) + " carries an unknown key " + base::Quoted(key));
  }
  for (std::string_view wanted : keys)
    if (!payload.contains(wanted)) throw MessageError(std::string(event) + " lacks " + base::Quoted(wanted));
  return payload;
}

// Call it after Exactly, which guarantees that at() finds "code". The text is judged as it
// arrived, without upper-casing, so "k7mq2x" throws where "K7MQ2X" passes.
std::string CodeOf(const nlohmann::ordered_json& payload, std::string_view event, bool mayBeEmpty) {
  std::string text = OnlineValue::Text(payload.at("code"), "code");
  if (mayBeEmpty && text.empty()) return text;
  if (!FriendTable::IsCode(text))
    throw MessageError(std::string(event) + " \"code\" " + base::Quoted(text) + " is not a table code");
  return text;
}

int PositiveInt(const nlohmann::ordered_json& payload, std::string_view key) {
  const int value = OnlineValue::Int(payload.at(std::string(key)), key);
  if (value <= 0) throw MessageError(base::Quoted(key) + " " + std::to_string(value) + " is not above 0");
  return value;
}

}  // namespace

void FriendTable::ReadFTR(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  const nlohmann::ordered_json& payload = Exactly(data, "FTR", {"code", "coins", "seconds"});
  std::string tableCode = CodeOf(payload, "FTR", false);
  const int bet = PositiveInt(payload, "coins");
  const int life = PositiveInt(payload, "seconds");
  code = std::move(tableCode);
  coins = bet;
  seconds = life;
}

void FriendTable::ReadFJR(const nlohmann::ordered_json* data) {
  const nlohmann::ordered_json& payload = Exactly(data, "FJR", {"code", "coins"});
  std::string tableCode = CodeOf(payload, "FJR", false);
  const int bet = PositiveInt(payload, "coins");
  // This reply carries no lifetime, so seconds keeps whatever it held before.
  code = std::move(tableCode);
  coins = bet;
}

void FriendTable::ReadFX(const nlohmann::ordered_json* data) {
  const nlohmann::ordered_json& payload = Exactly(data, "FX", {"code", "why"});
  // A refused code is echoed as the server read it, so it need not be a well-formed one.
  std::string named = OnlineValue::Text(payload.at("code"), "code");
  std::string reason = OnlineValue::Text(payload.at("why"), "why");
  if (!KnownWhy(reason)) throw MessageError("FX \"why\" " + base::Quoted(reason) + " is no known reason");
  // Only the refusal's two fields change; the code and bet of the table already on record stay.
  refusedCode = std::move(named);
  why = std::move(reason);
}

bool FriendTable::KnownWhy(std::string_view reason) {
  for (std::string_view known : kReasons)
    if (known == reason) return true;
  return false;
}

std::string FriendTable::Normalised(std::string_view typed) {
  std::string out;
  for (const char c : typed) {
    // The cast matters because isalnum and toupper are undefined for negative char values. Bytes
    // from 0x80 up are dropped on the next line, as their classification depends on the C locale.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || !std::isalnum(byte)) continue;
    // Tested after the skip, so dropped characters do not use up the length: "k7m-q2x" gives the
    // full "K7MQ2X".
    if (out.size() == kCodeLength) break;
    out += static_cast<char>(std::toupper(byte));
  }
  return out;
}

bool FriendTable::IsCode(std::string_view text) {
  if (text.size() != kCodeLength) return false;
  // The match is exact in case, and the alphabet has no I, L, O, Z, 0 or 1, so "K7MQ2O" is refused
  // although it is all letters and digits.
  for (const char c : text)
    if (kAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

std::string FriendTable::CodeOfQuery(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    // The first "code=" pair settles the result, even when its value is refused; later pairs are
    // not tried.
    if (pair.substr(0, 5) == "code=") {
      const std::string_view value = pair.substr(5);
      // Only a whole code of the alphabet: nothing else of the address reaches the screen.
      std::string upper = Normalised(value);
      // Comparing sizes refuses a value that Normalised had to shorten. "k7mq2x9" has seven
      // characters and becomes the valid "K7MQ2X", but 6 is not 7, so the result is empty.
      return upper.size() == value.size() && IsCode(upper) ? upper : std::string();
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return {};
}

nlohmann::ordered_json FriendTable::FJData(std::string_view tableCode) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["code"] = std::string(tableCode);
  return data;
}

}  // namespace game
