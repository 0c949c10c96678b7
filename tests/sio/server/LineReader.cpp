/*
 * Collects the lines that arrive on a file descriptor while the test runs the io_context. One read
 * is pending at a time, and its handler stores a line and starts the next read until an error or
 * end of input.
 */
#include "LineReader.hpp"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>

namespace sio::test {

// Lives as long as a read is pending.
struct LineReader::State : std::enable_shared_from_this<LineReader::State> {
  // The stream takes over the descriptor and closes it. A negative one leaves the stream closed,
  // which Read() turns into an immediate end.
  State(boost::asio::io_context& io, int fd) : stream(io) {
    if (fd >= 0) stream.assign(fd);
  }

  void Read() {
    if (!stream.is_open()) {
      ended = true;
      return;
    }
    boost::asio::async_read_until(stream, boost::asio::dynamic_buffer(buffer), '\n',
                                  [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
                                    // Text after the last newline stays in the buffer and is not
                                    // reported as a line.
                                    if (ec) {
                                      self->ended = true;
                                      return;
                                    }
                                    // n counts up to and including the newline, and the read may
                                    // have fetched more: with "ab\ncd", n is 3, "ab" is stored and
                                    // "cd" waits for the next read.
                                    self->lines.push_back(self->buffer.substr(0, n - 1));
                                    self->buffer.erase(0, n);
                                    self->Read();
                                  });
  }

  boost::asio::posix::stream_descriptor stream;
  std::string buffer;
  std::vector<std::string> lines;
  bool ended = false;
};

LineReader::LineReader(boost::asio::io_context& io, int fd) : state_(std::make_shared<State>(io, fd)) { state_->Read(); }

// Closing cancels the pending read; its handler still owns the State, so it can run after the
// reader is gone.
LineReader::~LineReader() {
  boost::system::error_code ignored;
  state_->stream.close(ignored);
}

const std::vector<std::string>& LineReader::Lines() const { return state_->lines; }

bool LineReader::Ended() const { return state_->ended; }

}  // namespace sio::test
