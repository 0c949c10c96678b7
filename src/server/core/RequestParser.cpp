#include "server/core/RequestParser.hpp"

#include <algorithm>

namespace server {
namespace {

bool CarriesObject(std::string_view event) {
  static const std::vector<std::string_view> kWithObject{"VC", "SP", "OM", "BTC", "WR", "MOU", "DUP"};
  return std::find(kWithObject.begin(), kWithObject.end(), event) != kWithObject.end();
}

}  // namespace

std::string_view RefusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::NotText: return "not_text";
    case Refusal::Oversize: return "oversize";
    case Refusal::NotJson: return "not_json";
    case Refusal::NoEvent: return "no_event";
    case Refusal::UnknownEvent: return "unknown_event";
    case Refusal::BadData: return "bad_data";
    case Refusal::NotSignedIn: return "not_signed_in";
    case Refusal::RateLimited: return "rate_limited";
    case Refusal::Busy: return "busy";
    case Refusal::OverBudget: return "over_budget";
  }
  return "unknown";
}

const std::vector<std::string>& KnownRequestEvents() {
  static const std::vector<std::string> kEvents{"VC", "SP", "OM", "BTC", "WR", "BL", "HOME",
                                                "MOU", "LB", "DUP", "VD", "CC"};
  return kEvents;
}

bool IsKnownRequestEvent(std::string_view event) {
  const auto& events = KnownRequestEvents();
  return std::find(events.begin(), events.end(), event) != events.end();
}

ParseOutcome ParseRequest(const std::vector<nlohmann::ordered_json>& args, std::size_t maxText) {
  if (args.size() != 1 || !args[0].is_string()) return RequestRejected{Refusal::NotText, {}};
  const auto& text = args[0].get_ref<const std::string&>();
  if (text.size() > maxText) return RequestRejected{Refusal::Oversize, {}};
  // Not allowing exceptions keeps a hostile text from costing more than one parse; the depth of a
  // 16 KB text is bounded by its length.
  nlohmann::ordered_json envelope = nlohmann::ordered_json::parse(text, nullptr, false);
  if (envelope.is_discarded() || !envelope.is_object()) return RequestRejected{Refusal::NotJson, {}};
  auto en = envelope.find("en");
  if (en == envelope.end() || !en->is_string()) return RequestRejected{Refusal::NoEvent, {}};
  std::string event = en->get<std::string>();
  if (!IsKnownRequestEvent(event)) return RequestRejected{Refusal::UnknownEvent, std::move(event)};

  ParsedRequest request{std::move(event), nullptr};
  if (CarriesObject(request.event)) {
    auto data = envelope.find("data");
    if (data == envelope.end() || !data->is_object()) {
      return RequestRejected{Refusal::BadData, std::move(request.event)};
    }
    request.data = std::move(*data);
  }
  return request;
}

}  // namespace server
