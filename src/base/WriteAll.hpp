#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace base {

// Writes all of `bytes` to the descriptor, going on after short writes and interruptions; false
// when the descriptor refuses them (closed, full, any error but EINTR), with errno telling why.
inline bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace base
