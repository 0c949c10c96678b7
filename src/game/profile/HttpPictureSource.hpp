#pragma once

#include <chrono>
#include <string>

#include "game/profile/PictureSource.hpp"

namespace game {

// The picture source of the game itself: one HTTP GET per picture on the game's network loop,
// answered on the main thread. While a download is in flight it holds a network busy token, so a
// headless run does not let game time run ahead of the server. Error texts never carry the URL:
// picture addresses of the social network may hold credentials in their query.
class HttpPictureSource final : public PictureSource {
 public:
  static constexpr std::chrono::seconds kTimeout{10};

  engine::Pending<PictureResult> Fetch(const std::string& url) override;
};

}  // namespace game
