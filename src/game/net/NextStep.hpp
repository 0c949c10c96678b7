#pragma once

#include <string_view>

namespace game {

// Takes the step a next-event tag names once the server has answered the version announcement:
// "SP" signs in, "OM" enters online play, "LB" asks for the leaderboard, each in the form of the
// profile's login type ("Guest" or "FB"). A trailing "FB" of a social tag is dropped first, so
// "SPFB" signs a social user in. Any other tag does nothing.
void TakeNextStep(std::string_view ne);

}  // namespace game
