#pragma once

#include <string_view>

namespace game {

// Takes the step a next-event tag names once the server has answered the version announcement:
// "SP" signs a guest in, "OM" enters online play as a guest, "LB" asks for the leaderboard. Any other
// tag, and "SP" or "OM" for a social user (whose step the network manager takes after the
// configuration), does nothing.
void TakeNextStep(std::string_view ne);

}  // namespace game
