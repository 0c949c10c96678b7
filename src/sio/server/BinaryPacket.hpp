#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sio::srv {

// Binary attachments of Socket.IO packets: on the wire each binary value of an event is a
// `{"_placeholder":true,"num":N}` in the JSON and the N-th binary frame after the packet; here
// it is a JSON binary value. Depth is bounded by the codec's JSON check before any of this runs.

bool HasBinary(const nlohmann::ordered_json& value);
// Replaces binary values by placeholders, appending their bytes to `attachments` in order.
void Deconstruct(nlohmann::ordered_json& value, std::vector<std::string>& attachments);
// Replaces placeholders by their attachments; false when one names no attachment (the official
// parser's "illegal attachments").
bool Reconstruct(nlohmann::ordered_json& value, const std::vector<std::string>& attachments);

}  // namespace sio::srv
