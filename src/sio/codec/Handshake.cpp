/*
 * Converts the handshake between its struct and JSON text. Decoding checks the syntax, then the
 * fields one by one, and returns at the first problem with a message naming it, so a caller gets
 * either a complete Handshake or an error. Unknown keys are ignored, and upgrades and maxPayload
 * may be absent.
 */
#include "sio/codec/Handshake.hpp"

#include <limits>

#include <nlohmann/json.hpp>

namespace sio {
namespace {

CodecError Fail(std::string message) { return CodecError{std::move(message)}; }

// A positive whole number of milliseconds that fits the chrono type without overflow.
bool ReadMillis(const nlohmann::json& doc, const char* key, std::chrono::milliseconds& out) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_number_unsigned()) return false;
  const auto value = it->get<std::uint64_t>();
  // The ceiling is 2147483647 ms, about 24 days, which leaves ample room to add interval and
  // timeout. A negative number or one written as 25000.0 has already failed the unsigned test.
  if (value == 0 || value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
  out = std::chrono::milliseconds(static_cast<std::int64_t>(value));
  return true;
}

}  // namespace

std::string EncodeHandshake(const Handshake& handshake) {
  nlohmann::ordered_json doc;
  doc["sid"] = handshake.sid;
  doc["upgrades"] = handshake.upgrades;
  doc["pingInterval"] = handshake.pingInterval.count();
  doc["pingTimeout"] = handshake.pingTimeout.count();
  doc["maxPayload"] = handshake.maxPayload;
  // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler would
  // throw.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Decoded<Handshake> DecodeHandshake(std::string_view data) {
  if (auto error = CheckJson(data)) return Fail("handshake is not JSON: " + error->message);
  // Exceptions are off: a failed parse yields a discarded value, which the object check below
  // refuses.
  nlohmann::json doc = nlohmann::json::parse(data, nullptr, false);
  if (!doc.is_object()) return Fail("handshake must be an object");
  Handshake handshake;
  auto sid = doc.find("sid");
  if (sid == doc.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty())
    return Fail("handshake without sid");
  handshake.sid = sid->get<std::string>();
  if (auto upgrades = doc.find("upgrades"); upgrades != doc.end()) {
    if (!upgrades->is_array()) return Fail("handshake upgrades must be an array");
    for (const auto& u : *upgrades) {
      if (!u.is_string()) return Fail("handshake upgrades must be strings");
      handshake.upgrades.push_back(u.get<std::string>());
    }
  }
  if (!ReadMillis(doc, "pingInterval", handshake.pingInterval)) return Fail("bad handshake pingInterval");
  if (!ReadMillis(doc, "pingTimeout", handshake.pingTimeout)) return Fail("bad handshake pingTimeout");
  // Clears the struct's default of 1000000, which would otherwise pass for a limit the server
  // announced.
  handshake.maxPayload = 0;
  if (auto max = doc.find("maxPayload"); max != doc.end()) {
    if (!max->is_number_unsigned()) return Fail("bad handshake maxPayload");
    handshake.maxPayload = max->get<std::uint64_t>();
  }
  return handshake;
}

}  // namespace sio
