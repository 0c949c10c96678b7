#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

namespace sio::test {

// Reads lines from a pipe (a child's stdout) on the test's io_context, so waiting for output is
// running that io_context. Safe to destroy while a read is pending.
class LineReader {
 public:
  // Takes ownership of `fd`.
  LineReader(boost::asio::io_context& io, int fd);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  const std::vector<std::string>& Lines() const;
  // End of file or an error: no more lines will come.
  bool Ended() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace sio::test
