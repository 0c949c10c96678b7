#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/routine/Pending.hpp"

namespace game {

// The outcome of one picture download: the body bytes, or the error text of a failed request
// (no network, an HTTP error status). ok is false exactly when error is set.
struct PictureResult {
  bool ok = false;
  std::vector<unsigned char> bytes;
  std::string error;
};

// Where downloaded profile pictures come from: an HTTP GET in the game, a fixture folder in tests.
// Completion arrives on the main thread through the Pending. It is not a cache: ProfileImage keeps
// its own. One source serves the process: the HTTP one (HttpPictureSource) unless another was
// installed (Install); the process state reset puts the HTTP one back.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  virtual engine::Pending<PictureResult> Fetch(const std::string& url) = 0;

  static PictureSource* Current();
  static void Install(std::shared_ptr<PictureSource> source);
};

}  // namespace game
