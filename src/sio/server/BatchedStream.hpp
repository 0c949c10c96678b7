#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace sio::srv {

// A stream layer under the WebSocket stream that gathers writes: each write is copied into a
// pending buffer and completes at once, and everything written in the same turn of the event loop
// goes to the stream below in one write, in order. The WebSocket stream still frames every message
// (and its own pongs and close frames) as before; only the number of system calls changes. All
// writes to the stream below go through here, one at a time. Needs an owner (SetOwner) to keep
// alive while a write is in flight, and tells it when a write fails. Not thread-safe: one
// connection's executor.
template <class Inner>
class BatchedStream {
 public:
  using executor_type = typename Inner::executor_type;
  using next_layer_type = Inner;

  explicit BatchedStream(Inner&& inner) : inner_(std::move(inner)) {}

  executor_type get_executor() noexcept { return inner_.get_executor(); }
  Inner& next_layer() noexcept { return inner_; }
  const Inner& next_layer() const noexcept { return inner_; }

  void SetOwner(std::weak_ptr<void> owner, std::function<void(boost::beast::error_code)> failed) {
    owner_ = std::move(owner);
    failed_ = std::move(failed);
  }
  // Bytes accepted but not yet written below.
  std::size_t Backlog() const { return pending_.size() + inFlight_.size(); }

  template <class MutableBuffers, class Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    return inner_.async_read_some(buffers, std::forward<Token>(token));
  }

  template <class ConstBuffers, class Token>
  auto async_write_some(const ConstBuffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [this](auto handler, const ConstBuffers& data) {
          boost::beast::error_code ec = error_;
          std::size_t size = 0;
          if (!ec) {
            size = boost::asio::buffer_size(data);
            const std::size_t old = pending_.size();
            pending_.resize(old + size);
            boost::asio::buffer_copy(boost::asio::buffer(pending_.data() + old, size), data);
            ScheduleFlush();
          }
          boost::asio::post(get_executor(), boost::beast::bind_front_handler(std::move(handler), ec, size));
        },
        token, buffers);
  }

  // Runs `then` once everything accepted so far is written (or failed): a teardown must not shut
  // the stream below before the close frame has left.
  void WhenFlushed(std::function<void()> then) {
    if (!flushing_ && !flushScheduled_ && pending_.empty()) {
      boost::asio::post(get_executor(), std::move(then));
      return;
    }
    waiters_.push_back(std::move(then));
  }

 private:
  void ScheduleFlush() {
    if (flushScheduled_ || flushing_) return;
    flushScheduled_ = true;
    boost::asio::post(get_executor(), [this, keep = owner_.lock()] {
      flushScheduled_ = false;
      Flush(keep);
    });
  }

  void Flush(const std::shared_ptr<void>& keep) {
    if (pending_.empty() || error_) {
      Release();
      return;
    }
    flushing_ = true;
    inFlight_.swap(pending_);
    boost::asio::async_write(inner_, boost::asio::buffer(inFlight_),
                             [this, keep](boost::beast::error_code ec, std::size_t) {
                               flushing_ = false;
                               inFlight_.clear();
                               if (ec) {
                                 error_ = ec;
                                 pending_.clear();
                                 Release();
                                 if (failed_) failed_(ec);
                                 return;
                               }
                               Flush(keep);
                             });
  }

  // Idle: a burst's buffers are not kept at their largest size for the life of the connection.
  void Release() {
    std::string().swap(inFlight_);
    std::string().swap(pending_);
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& waiter : waiters) waiter();
  }

  Inner inner_;
  std::string pending_;
  std::string inFlight_;
  std::vector<std::function<void()>> waiters_;
  std::weak_ptr<void> owner_;
  std::function<void(boost::beast::error_code)> failed_;
  boost::beast::error_code error_;
  bool flushing_ = false;
  bool flushScheduled_ = false;
};

// The WebSocket close hands the connection's end to the stream below, after the pending writes.
template <class Inner>
void teardown(boost::beast::role_type role, BatchedStream<Inner>& stream, boost::beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

template <class Inner, class Handler>
void async_teardown(boost::beast::role_type role, BatchedStream<Inner>& stream, Handler&& handler) {
  auto shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
  stream.WhenFlushed([role, &stream, shared] {
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::move(*shared));
  });
}

}  // namespace sio::srv
