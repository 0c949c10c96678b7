/*
 * Drives one WebSocket connection as a chain of completion handlers: connect, handshake, then a
 * read loop that rearms itself and a write loop that runs while frames are queued. It advances
 * only while the caller runs the io_context, and nothing locks, so calls belong on the thread that
 * runs it.
 */
#include "RawClient.hpp"

#include <deque>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>

namespace sio::test {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// Each pending handler holds a shared_ptr to this state, so it can outlive its RawClient; it must
// be owned by a shared_ptr before Connect.
struct RawClient::State : std::enable_shared_from_this<RawClient::State> {
  explicit State(boost::asio::io_context& io) : ws(io) {}

  void Connect(std::uint16_t port, const std::string& target, const std::string& forwardedFor) {
    const tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(20));
    beast::get_lowest_layer(ws).async_connect(endpoint, [self = shared_from_this(), port, target, forwardedFor](beast::error_code ec) {
      if (ec) return self->FailHandshake(ec);
      // The 20 seconds cover only the TCP connect. The websocket timeouts take over here, and
      // Beast wants the lower layer's timer off so the two do not clash.
      beast::get_lowest_layer(self->ws).expires_never();
      self->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
      if (!forwardedFor.empty()) {
        self->ws.set_option(websocket::stream_base::decorator(
            [forwardedFor](websocket::request_type& request) { request.set("X-Forwarded-For", forwardedFor); }));
      }
      self->ws.async_handshake(self->response, "127.0.0.1:" + std::to_string(port), target, [self](beast::error_code ec2) {
        if (ec2) return self->FailHandshake(ec2);
        self->open = true;
        self->Read();
        if (!self->queue.empty()) self->Write();
      });
    });
  }

  void FailHandshake(beast::error_code ec) {
    failed = true;
    closed = true;
    handshakeError = ec;
  }

  void Read() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        self->closed = true;
        return;
      }
      Frame frame{beast::buffers_to_string(self->buffer.data()), !self->ws.got_text()};
      // async_read appends to the buffer, so bytes left here would turn up at the front of the
      // next frame.
      self->buffer.consume(self->buffer.size());
      if (self->answerPings && !frame.binary && frame.data == "2") self->Send("3", false);
      self->frames.push_back(std::move(frame));
      self->Read();
    });
  }

  void Send(std::string data, bool binary) {
    if (closed) return;
    queue.push_back({std::move(data), binary});
    // Size 1 means no write is running. Two frames sent before the handshake ends just wait; its
    // handler writes the first, whose completion writes the second.
    if (open && queue.size() == 1) Write();
  }

  void Write() {
    ws.binary(queue.front().binary);
    // The write only borrows these bytes, so the frame stays at the front until completion; a
    // deque keeps references valid while Send appends.
    ws.async_write(boost::asio::buffer(queue.front().data), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->queue.pop_front();
      if (!self->queue.empty()) self->Write();
    });
  }

  websocket::stream<beast::tcp_stream> ws;
  websocket::response_type response;
  beast::flat_buffer buffer;
  std::deque<Frame> queue;
  std::vector<Frame> frames;
  beast::error_code handshakeError;
  bool open = false;
  bool failed = false;
  bool closed = false;
  bool answerPings = false;
};

RawClient::RawClient(boost::asio::io_context& io) : state_(std::make_shared<State>(io)) {}

// Drops the connection without a closing handshake. The pending read then fails, and its handler
// releases the state.
RawClient::~RawClient() { beast::get_lowest_layer(state_->ws).close(); }

void RawClient::Connect(std::uint16_t port, const std::string& target, const std::string& forwardedFor) {
  state_->Connect(port, target, forwardedFor);
}
unsigned RawClient::HandshakeStatus() const { return state_->response.result_int(); }
bool RawClient::Open() const { return state_->open; }
bool RawClient::Failed() const { return state_->failed; }
beast::error_code RawClient::HandshakeError() const { return state_->handshakeError; }
const std::vector<RawClient::Frame>& RawClient::Frames() const { return state_->frames; }
bool RawClient::Closed() const { return state_->closed; }
websocket::close_reason RawClient::CloseReason() const { return state_->ws.reason(); }
void RawClient::Send(std::string data, bool binary) { state_->Send(std::move(data), binary); }
void RawClient::AnswerPings(bool answer) { state_->answerPings = answer; }

std::size_t RawClient::Count(const std::string& exactText) const {
  std::size_t count = 0;
  for (const auto& frame : state_->frames)
    if (!frame.binary && frame.data == exactText) ++count;
  return count;
}

}  // namespace sio::test
