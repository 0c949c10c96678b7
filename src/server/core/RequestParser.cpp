/*
 * Turns the arguments of one request into a ParsedRequest, or into a RequestRejected with the
 * first reason met. The tests run from cheap to costly: argument shape and length come before the
 * JSON parse, then the event name is looked up in the request table. The row found there decides
 * whether "data" is read at all.
 */
#include "server/core/RequestParser.hpp"

#include "server/core/RequestTable.hpp"

namespace server {

std::string_view RefusalName(Refusal refusal) {
  // There is no default label, so a compiler can warn about a Refusal left out; the return below
  // the switch serves values outside the enum.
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
    case Refusal::Maintenance: return "maintenance";
    case Refusal::ShortOfCoins: return "short_of_coins";
    case Refusal::AlreadyClaimed: return "already_claimed";
    case Refusal::Dropped: return "dropped_packet";
    case Refusal::NewAccountLimit: return "new_account_limit";
    case Refusal::OverBudget: return "over_budget";
  }
  return "unknown";
}

bool IsKnownRequestEvent(std::string_view event) { return FindRequestKind(event) != nullptr; }

ParseOutcome ParseRequest(const std::vector<nlohmann::ordered_json>& args, std::size_t maxText) {
  if (args.size() != 1 || !args[0].is_string()) return RequestRejected{Refusal::NotText, {}};
  // A reference, so an oversize text is measured without being copied.
  const auto& text = args[0].get_ref<const std::string&>();
  // Counted in bytes, not characters; a text of exactly `maxText` passes.
  if (text.size() > maxText) return RequestRejected{Refusal::Oversize, {}};
  // Not allowing exceptions keeps a hostile text from costing more than one parse; the depth of a
  // 16 KB text is bounded by its length.
  nlohmann::ordered_json envelope = nlohmann::ordered_json::parse(text, nullptr, false);
  if (envelope.is_discarded() || !envelope.is_object()) return RequestRejected{Refusal::NotJson, {}};
  auto en = envelope.find("en");
  if (en == envelope.end() || !en->is_string()) return RequestRejected{Refusal::NoEvent, {}};
  std::string event = en->get<std::string>();
  const RequestKind* kind = FindRequestKind(event);
  if (!kind) return RequestRejected{Refusal::UnknownEvent, std::move(event)};

  // `event` is moved from here on, so the refusal below takes the name from `request`. `kind`
  // stays valid, as it points into the static table.
  ParsedRequest request{std::move(event), nullptr};
  if (kind->carriesObject) {
    auto data = envelope.find("data");
    if (data == envelope.end() || !data->is_object()) {
      return RequestRejected{Refusal::BadData, std::move(request.event)};
    }
    // Moved out of the envelope, which is thrown away anyway, to spare a deep copy.
    request.data = std::move(*data);
  }
  return request;
}

}  // namespace server
