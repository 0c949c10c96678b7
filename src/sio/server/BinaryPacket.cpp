/*
 * Moves binary values out of a JSON tree into a list of byte strings and back. Deconstruct and
 * Reconstruct walk the tree recursively and are tied together by the index stored in each
 * placeholder.
 */
#include "sio/server/BinaryPacket.hpp"

#include <cstdint>

namespace sio::srv {

bool HasBinary(const nlohmann::ordered_json& value) {
  if (value.is_binary()) return true;
  if (value.is_array() || value.is_object())
    for (const auto& element : value)
      if (HasBinary(element)) return true;
  return false;
}

void Deconstruct(nlohmann::ordered_json& value, std::vector<std::string>& attachments) {
  if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    // Taken before the append, so it is the new entry's index even if the list was not empty.
    const std::size_t num = attachments.size();
    // `bytes` refers into `value`, so it must be copied before the assignment below replaces it.
    attachments.emplace_back(bytes.begin(), bytes.end());
    value = nlohmann::ordered_json{{"_placeholder", true}, {"num", num}};
    return;
  }
  if (value.is_array() || value.is_object())
    for (auto& element : value) Deconstruct(element, attachments);
}

bool Reconstruct(nlohmann::ordered_json& value, const std::vector<std::string>& attachments) {
  if (value.is_object()) {
    auto placeholder = value.find("_placeholder");
    if (placeholder != value.end() && *placeholder == true) {
      auto num = value.find("num");
      // A missing, negative or fractional `num` is refused. On any false return, earlier elements
      // may already have been replaced.
      if (num == value.end() || !num->is_number_unsigned()) return false;
      const auto index = num->get<std::uint64_t>();
      if (index >= attachments.size()) return false;
      const std::string& bytes = attachments[index];
      value = nlohmann::ordered_json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      return true;
    }
  }
  if (value.is_array() || value.is_object())
    for (auto& element : value)
      if (!Reconstruct(element, attachments)) return false;
  return true;
}

}  // namespace sio::srv
