#include "server/core/RequestTable.hpp"

#include <array>

namespace server {
namespace {

using H = RequestHandler;
using R = RefusalReply;

// A move out of turn gets no answer: "MOUR" goes to both players and would tell the opponent of a
// move that never happened. A sign-in form that cannot be read has no reply the client knows.
// clang-format off
constexpr std::array kRequests{
    //          event   object sign-in one at  handler         refused         sign-in
    //                                 a time                                  step
    RequestKind{"VC",   true,  false,  false,  H::Version,     R::Version,     ""},
    RequestKind{"SP",   true,  false,  true,   H::SignIn,      R::None,        ""},
    RequestKind{"OM",   true,  false,  true,   H::SignIn,      R::None,        ""},
    RequestKind{"BTC",  true,  true,   false,  H::Bet,         R::OutOfCoins,  "OM"},
    RequestKind{"WR",   true,  true,   false,  H::WaitForRoom, R::OutOfCoins,  "OM"},
    RequestKind{"BL",   false, true,   false,  H::Leave,       R::None,        ""},
    RequestKind{"HOME", false, true,   false,  H::Home,        R::None,        ""},
    RequestKind{"MOU",  true,  true,   false,  H::Move,        R::None,        ""},
    RequestKind{"LB",   false, true,   false,  H::Service,     R::None,        "SP"},
    RequestKind{"DUP",  true,  true,   false,  H::Service,     R::Profile,     "SP"},
    RequestKind{"VD",   false, true,   false,  H::Service,     R::None,        "SP"},
    RequestKind{"CC",   false, true,   true,   H::Service,     R::Bonus,       "SP"},
    // Beyond the rooms; the match desk answers each refusal itself ("FX", "RMR", "OUC").
    RequestKind{"FT",   true,  true,   false,  H::OpenTable,   R::None,        "OM"},
    RequestKind{"FJ",   true,  true,   false,  H::JoinTable,   R::None,        "OM"},
    RequestKind{"FC",   false, true,   false,  H::CancelTable, R::None,        ""},
    RequestKind{"RM",   false, true,   false,  H::Rematch,     R::None,        ""},
};
// clang-format on

}  // namespace

std::span<const RequestKind> RequestKinds() { return kRequests; }

const RequestKind* FindRequestKind(std::string_view event) {
  for (const RequestKind& kind : kRequests) {
    if (kind.event == event) return &kind;
  }
  return nullptr;
}

}  // namespace server
