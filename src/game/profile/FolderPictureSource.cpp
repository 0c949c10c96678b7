/*
 * Answers picture requests from a local folder, already completed when Fetch returns.
 */
#include "game/profile/FolderPictureSource.hpp"

#include "game/profile/PictureFile.hpp"

namespace game {

engine::Pending<PictureResult> FolderPictureSource::Fetch(const std::string& url) {
  requests.push_back(url);
  // "pics/a.png?s=2" becomes "a.png". Without a slash, npos + 1 wraps to 0 and the whole name is
  // kept; a trailing slash leaves it empty, which is answered as not found.
  std::string name = url.substr(0, url.find_first_of("?#"));
  name = name.substr(name.find_last_of('/') + 1);

  engine::Pending<PictureResult> pending;
  PictureResult result;
  auto bytes = name.empty() ? std::nullopt : PictureFile::Read(folder_ + "/" + name);
  if (bytes) {
    result.ok = true;
    result.bytes = std::move(*bytes);
  } else {
    result.error = "HTTP/1.1 404 Not Found";
  }
  pending.Complete(std::move(result));
  return pending;
}

}  // namespace game
