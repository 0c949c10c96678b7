#pragma once

#include <string_view>

namespace game {

// The one place that turns a next-event tag into its request, once the connection is usable.

// Takes the step of a tag without "FB" for the signed-in login type: "SP" signs in (the guest or
// the social form), "OM" enters online play (the same), "LB" asks for the leaderboard. A login
// type that is neither takes no "SP" or "OM".
void TakeStep(std::string_view step);

// Takes the step a next-event tag names once the server has answered the version announcement:
// as TakeStep, except that "SP" and "OM" are a guest's only (a social user's step is taken by the
// network manager after the configuration). Held back while an update is forced.
void TakeNextStep(std::string_view ne);

}  // namespace game
