#pragma once

#include <string>
#include <vector>

#include "game/profile/PictureSource.hpp"

namespace game {

// A picture source with no network: a URL is answered with the file named by the URL's last path
// segment (query and fragment cut off) in a folder, or with an error when there is no such file.
// Answers are complete at once; the awaiting routine resumes in the next frame. Every requested
// URL is recorded, so a test can tell whether (and when) a request was made. Headless runs only.
class FolderPictureSource final : public PictureSource {
 public:
  explicit FolderPictureSource(std::string folder) : folder_(std::move(folder)) {}

  engine::Pending<PictureResult> Fetch(const std::string& url) override;

  std::vector<std::string> requests;  // URLs in the order asked for

 private:
  std::string folder_;
};

}  // namespace game
