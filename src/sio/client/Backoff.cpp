#include "sio/client/Backoff.hpp"

#include <algorithm>
#include <cmath>

namespace sio {

std::chrono::milliseconds ReconnectDelay(std::chrono::milliseconds delay, std::chrono::milliseconds delayMax,
                                         double randomizationFactor, int attempt, double random) {
  // In doubles, as JavaScript computes it: the doubling may run far past the cap before the cap applies.
  double ms = static_cast<double>(delay.count()) * std::pow(2.0, attempt);
  if (randomizationFactor > 0) {
    const double deviation = std::floor(random * randomizationFactor * ms);
    ms = (static_cast<long long>(std::floor(random * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
  }
  ms = std::min(ms, static_cast<double>(delayMax.count()));
  return std::chrono::milliseconds(static_cast<long long>(std::max(ms, 0.0)));
}

}  // namespace sio
