#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "sio/server/BatchedStream.hpp"
#include "sio/server/Connection.hpp"
#include "sio/server/DisconnectReason.hpp"
#include "sio/server/EngineSession.hpp"
#include "sio/server/StreamKind.hpp"
#include "sio/server/Transport.hpp"

namespace sio::srv {

// One WebSocket connection after the HTTP upgrade: the accept, a read loop handing each message
// to the EngineSession, a write queue (a WebSocket stream takes one write at a time; the frames
// of one turn leave in one system call, see BatchedStream) and the close, polite first and cut
// at the close deadline. Liveness is the session's heartbeat; the network deadlines are here.
// Kept alive by its own pending operations, as in the Beast examples. Lives on its stream's
// executor, as does its session.
template <class Stream>
class WebSocketTransport : public Transport,
                           public Connection,
                           public std::enable_shared_from_this<WebSocketTransport<Stream>> {
 public:
  WebSocketTransport(std::shared_ptr<Hub> hub, Stream&& stream, std::string remoteAddress)
      : Connection(std::move(hub), stream.get_executor()),
        ws_(std::move(stream)),
        closeTimer_(ws_.get_executor()),
        remoteAddress_(std::move(remoteAddress)) {}

  void Run(boost::beast::http::request<boost::beast::http::string_body> request, std::string sid) {
    namespace websocket = boost::beast::websocket;
    Track(this->weak_from_this());
    sid_ = std::move(sid);
    ws_.next_layer().SetOwner(this->weak_from_this(), [weak = this->weak_from_this()](boost::beast::error_code) {
      if (auto self = weak.lock()) self->Fail(reason::kTransportError);
    });
    // The stream's own timer would cut a quiet but healthy session: the WebSocket's options and
    // our heartbeat take over from here.
    boost::beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = hub_->options.httpTimeout;
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    ws_.set_option(timeout);
    // The frame limit is counted here, not by Beast: Beast answers an oversized frame with its 1009
    // close frame but then closes the socket after a single read, with the rest of the frame still
    // arriving, and the reset that follows often destroys the close frame before the peer reads
    // it. Our close reads the peer's remaining bytes and its close frame first (DoClose).
    ws_.read_message_max(0);
    ws_.auto_fragment(false);
    ws_.async_accept(request, boost::beast::bind_front_handler(&WebSocketTransport::OnAccept, this->shared_from_this()));
  }

  // Places under the connection caps (the session's, the TCP connection's), given back when this
  // is gone.
  void Hold(std::unique_ptr<ConnectionCaps::Slot> slot) { slots_.push_back(std::move(slot)); }

  void Send(std::string frame, bool binary) override {
    if (closing_ || failed_) return;
    queuedBytes_ += frame.size();
    if (queuedBytes_ + ws_.next_layer().Backlog() > hub_->options.sendBufferLimit) {
      // A peer that reads nothing must not grow our memory without bound. Failing later keeps
      // the application's emit from running its own disconnect handler underneath it.
      failed_ = true;
      boost::asio::post(ws_.get_executor(), [self = this->shared_from_this()] { self->Fail(reason::kTransportError); });
      return;
    }
    queue_.push_back({std::move(frame), binary});
    if (!writing_) DoWrite();
  }

  void Close() override {
    if (closing_) return;
    closing_ = true;
    if (failed_) {
      boost::beast::get_lowest_layer(ws_).close();
      return;
    }
    // A peer that reads nothing, or never answers the close frame, is cut at the deadline.
    closeTimer_.expires_after(hub_->options.closeTimeout);
    closeTimer_.async_wait([self = this->shared_from_this()](boost::system::error_code ec) {
      if (!ec) boost::beast::get_lowest_layer(self->ws_).close();
    });
    // One write at a time: the close frame follows whatever is queued (OnWrite starts it).
    if (!writing_ && accepted_) DoClose();
  }

  void Shutdown() override {
    if (session_) {
      session_->Close(reason::kServerShutdown);
    } else {
      // Still upgrading: nobody to tell.
      failed_ = true;
      boost::beast::get_lowest_layer(ws_).close();
    }
  }

 private:
  struct Frame {
    std::string data;
    bool binary = false;
  };
  // First in, first out, and nothing allocated while empty (a std::deque allocates on
  // construction, which every idle connection would pay for).
  class FrameQueue {
   public:
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    Frame& front() { return items_[head_]; }
    Frame& back() { return items_.back(); }
    void push_back(Frame frame) { items_.push_back(std::move(frame)); }
    void pop_back() { items_.pop_back(); }
    void pop_front() {
      ++head_;
      if (head_ == items_.size()) {
        head_ = 0;
        // A burst's slots are not kept for the rest of an idle connection's life.
        if (items_.capacity() > 4) {
          std::vector<Frame>().swap(items_);
        } else {
          items_.clear();
        }
      }
    }

   private:
    std::vector<Frame> items_;
    std::size_t head_ = 0;
  };

  void OnAccept(boost::beast::error_code ec) {
    if (ec || hub_->stopped || closing_) return;  // dropped before it began: nothing to report
    accepted_ = true;
    session_ = std::make_shared<EngineSession>(hub_, this->weak_from_this(), remoteAddress_, ws_.get_executor());
    session_->Start(sid_);
    if (!failed_) DoRead();
  }

  // Reads a message in pieces, never holding more than one byte over the limit. The first piece
  // of a message is small: an idle connection's read waits on that much buffer, not on a frame's
  // worth.
  void DoRead() {
    const std::size_t limit = hub_->options.maxPayload + 1;
    buffer_.max_size(buffer_.size() == 0 ? std::min(kFirstRead, limit) : limit);
    const std::size_t room = hub_->options.maxPayload + 1 - buffer_.size();
    ws_.async_read_some(buffer_, room,
                        boost::beast::bind_front_handler(&WebSocketTransport::OnRead, this->shared_from_this()));
  }

  void OnRead(boost::beast::error_code ec, std::size_t) {
    if (ec) {
      Fail(ReasonFor(ec));
      return;
    }
    if (buffer_.size() > hub_->options.maxPayload) {
      TooBig();
      return;
    }
    if (!ws_.is_message_done()) {
      DoRead();
      return;
    }
    const auto data = buffer_.cdata();
    session_->OnFrame(std::string_view(static_cast<const char*>(data.data()), data.size()), !ws_.got_text());
    buffer_.consume(buffer_.size());
    // A large message must not keep its buffer for the life of an otherwise idle connection.
    if (buffer_.capacity() > kFirstRead) buffer_.shrink_to_fit();
    // Keep reading while closing: the peer's close frame completes the close handshake.
    if (!failed_) DoRead();
  }

  void DoWrite() {
    writing_ = true;
    ws_.text(!queue_.front().binary);
    ws_.async_write(boost::asio::buffer(queue_.front().data),
                    boost::beast::bind_front_handler(&WebSocketTransport::OnWrite, this->shared_from_this()));
  }

  void OnWrite(boost::beast::error_code ec, std::size_t) {
    writing_ = false;
    if (ec) {
      Fail(reason::kTransportError);
      return;
    }
    if (failed_) return;
    queuedBytes_ -= queue_.front().data.size();
    queue_.pop_front();
    if (!queue_.empty()) {
      DoWrite();
    } else if (closing_) {
      DoClose();
    }
  }

  // A message over the limit, as the official server meets it: the session ends (a transport
  // error), nothing more is sent but the write in flight, and the close frame says 1009. The close
  // reads and discards the rest of the message until the peer's close frame, so the socket is shut
  // with nothing unread and the peer gets our close frame, not a reset.
  void TooBig() {
    buffer_.consume(buffer_.size());
    closeCode_ = boost::beast::websocket::close_code::too_big;
    if (session_) session_->OnTransportClosed(reason::kTransportError);
    if (closing_) return;  // a close under way already sends its frame
    while (queue_.size() > (writing_ ? 1u : 0u)) {
      queuedBytes_ -= queue_.back().data.size();
      queue_.pop_back();
    }
    Close();
  }

  void DoClose() {
    if (closeSent_) return;
    closeSent_ = true;
    ws_.async_close(closeCode_,
                    [self = this->shared_from_this()](boost::beast::error_code) {
                      // Done or failed, the socket is finished with; the read loop ends by itself.
                      self->closeTimer_.cancel();
                      boost::beast::get_lowest_layer(self->ws_).close();
                    });
  }

  // Reading or writing failed: the session ends and nothing more goes out.
  // The queue stays: a write in flight still reads its frame, and it all goes with this object.
  void Fail(const char* reason) {
    failed_ = true;
    if (session_) session_->OnTransportClosed(reason);
    closeTimer_.cancel();
    boost::beast::get_lowest_layer(ws_).close();
  }

  static const char* ReasonFor(const boost::beast::error_code& ec) {
    namespace websocket = boost::beast::websocket;
    if (ec == websocket::error::closed || ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset ||
        ec == boost::asio::error::operation_aborted || ec == boost::asio::ssl::error::stream_truncated)
      return reason::kTransportClose;
    return reason::kTransportError;
  }

  static constexpr std::size_t kFirstRead = 256;

  // permessage-deflate is never offered: leaving it out of the type keeps its state out of every
  // connection.
  boost::beast::websocket::stream<BatchedStream<Stream>, false> ws_;
  boost::beast::flat_buffer buffer_;
  FrameQueue queue_;
  std::size_t queuedBytes_ = 0;
  boost::asio::steady_timer closeTimer_;
  std::shared_ptr<EngineSession> session_;
  std::string remoteAddress_;
  std::string sid_;
  std::vector<std::unique_ptr<ConnectionCaps::Slot>> slots_;
  boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::normal;
  bool accepted_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  bool failed_ = false;
};

}  // namespace sio::srv
