#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "sio/server/Server.hpp"

namespace server {

class ServerLog;

// The built web client (scripts/web), served at /play/ from one flat folder: the files are read
// into memory when the server starts and again when the folder's index.html changes, and a
// request can only name one of them, so nothing outside the folder (no "..", no symlink leading
// out, no listing, no other folder) is ever served; anything else is a 404. Each file goes with
// its type, as the .gz beside it when the browser accepts gzip, with an ETag of its content (a
// match answers 304) and Cache-Control: files whose names carry their content hash are kept for
// good, the rest are checked every time. Every answer is nosniff and carries a Content-Security-
// Policy allowing only what the page needs. Without a folder, /play/ says how to build one.
class WebFiles {
 public:
  // `folder` empty: `fallback` when that is a folder, else none.
  WebFiles(std::string folder, std::string fallback, const ServerLog& log);

  // Whether a request path is the web client's (/play and everything under it).
  static bool Claims(std::string_view path);
  sio::Server::Response Serve(const sio::Server::Request& request);

  const std::string& Folder() const { return folder_; }

 private:
  struct File {
    std::string type;
    std::string body;
    std::string gzip;  // empty when there is no .gz beside it
    std::string etag;
    bool hashedName = false;
  };

  void LoadIfChanged();
  sio::Server::Response Answer(const sio::Server::Request& request, const File& file) const;

  std::string folder_;
  const ServerLog& log_;
  std::map<std::string, File, std::less<>> files_;
  std::filesystem::file_time_type indexTime_{};
  bool loaded_ = false;
};

}  // namespace server
