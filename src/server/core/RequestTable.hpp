#pragma once

#include <span>
#include <string_view>

namespace server {

// What serves a request: each row of the table names its own, so that a request served like an
// existing one is a row and nothing else.
enum class RequestHandler {
  Version,  // "VCR" and "CONFIG"
  SignIn,   // "SPR" / "OMR" through the store
  Bet,      // the balance against a room's bet
  Home,     // the user left the result screen
  // The match desk's operations; each is false when not valid at that moment.
  WaitForRoom,  // a waiting room (closed during maintenance; a repeat while waiting is busy)
  Move,         // a move for the referee (one it takes is not held against the rate limit)
  Leave,        // leaving the waiting room or the match
  OpenTable,    // private tables by code
  JoinTable,
  CancelTable,
  Rematch,
  Service,  // leaderboard, profiles, videos, daily bonus through the store
};

// What a refused request is answered with, so that no screen of the client waits for an answer
// that never comes. A socket that has not signed in is told to sign in instead (see `signInStep`).
enum class RefusalReply {
  None,        // the request needs no answer ("BL", "HOME"), or the client has none it would read
  Version,     // "VCR" and "CONFIG" as for a form with nothing readable in it
  OutOfCoins,  // "OUC", which takes the client out of the room panels; "MM" while maintenance runs
  Profile,     // "DUPR" with a blank profile
  Bonus,       // "CCR": nothing was paid, and the balance stays as the client shows it
};

// One request the server serves, with everything the dispatcher needs to know about it.
//
// Not the handling itself: GameServer does that, and the payload's own values are checked there.
struct RequestKind {
  std::string_view event;
  bool carriesObject;  // "data" must be an object (the others carry arrays that say nothing)
  bool needsSignIn;
  bool oneAtATime;  // changes an account: a second one while the first is answered is refused
  RequestHandler handler;
  RefusalReply refused;
  // For a socket that has not signed in: the step the "CONFIG" it gets names ("SP" or "OM"); empty:
  // no "CONFIG" (the request needs no answer, or the client is in a screen a sign-in would upset).
  std::string_view signInStep;
};

// Every request, in the order of the catalogue, then the newer ones.
std::span<const RequestKind> RequestKinds();
// The request of that name, or null.
const RequestKind* FindRequestKind(std::string_view event);

}  // namespace server
