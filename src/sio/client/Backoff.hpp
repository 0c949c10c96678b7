#pragma once

#include <chrono>

namespace sio {

// The wait before a reconnection attempt, as socket.io-client's Backoff computes it: the delay
// doubles per attempt from `delay`, then moves by up to `randomizationFactor` of itself, down or up
// (one random draw decides both), so that clients dropped together do not all come back in the
// same millisecond; the result is capped at `delayMax`. Only the arithmetic: the Manager holds the
// attempt count, the random source and the timer.
std::chrono::milliseconds ReconnectDelay(std::chrono::milliseconds delay, std::chrono::milliseconds delayMax,
                                         double randomizationFactor, int attempt, double random);

}  // namespace sio
