/*
 * Carries one WebSocket session through the page's own socket, with an integer id naming the link
 * on both sides. Start registers the id and asks the page to open; the exported sosl_up,
 * sosl_frame and sosl_down find the link by that id and post the report onto its io_context, where
 * OnUp, OnFrame and OnDown run. Frames sent too early wait in a queue that OnUp empties. Failures
 * and requested ends pass through Close, which acts once, so the listener hears of at most one
 * failure.
 */
#include "sio/client/BrowserLink.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

#include <boost/asio/post.hpp>

#include "sio/client/Manager.hpp"

namespace sio {
namespace {

extern "C" void sosl_open(int id, const char* url);
extern "C" void sosl_send(int id, const char* frame, int length);
extern "C" void sosl_close(int id);

// Weak pointers, so the registry keeps no link alive; the destructor erases the entry.
std::map<int, std::weak_ptr<BrowserLink>>& Links() {
  static std::map<int, std::weak_ptr<BrowserLink>> links;
  return links;
}

// Starts at 1 because an id_ of 0 marks a link that was not started, for which the page has
// nothing to close.
int nextId = 1;

class BrowserLinkMaker final : public TransportMaker {
 public:
  explicit BrowserLinkMaker(boost::asio::io_context& io) : io_(io) {}
  std::shared_ptr<Transport> Make(LinkSettings settings, std::string&) override {
    return std::make_shared<BrowserLink>(io_, std::move(settings));
  }

 private:
  boost::asio::io_context& io_;
};

// Runs a page report on the link's io_context, if the link is still there.
template <class F>
void Deliver(int id, F&& f) {
  // A late report for a destroyed link ends here. Otherwise the posted handler holds a shared_ptr,
  // so the link lives until it has run.
  auto it = Links().find(id);
  if (it == Links().end()) return;
  auto link = it->second.lock();
  if (!link) return;
  boost::asio::post(link->Io(), [link, f = std::forward<F>(f)]() mutable { f(*link); });
}

}  // namespace

std::unique_ptr<TransportMaker> MakeTransportMaker(boost::asio::io_context& io, const ManagerOptions&) {
  return std::make_unique<BrowserLinkMaker>(io);
}

BrowserLink::BrowserLink(boost::asio::io_context& io, LinkSettings settings)
    : io_(io), settings_(std::move(settings)), deadline_(io) {}

BrowserLink::~BrowserLink() {
  if (id_ == 0) return;
  Links().erase(id_);
  if (!done_) sosl_close(id_);
}

void BrowserLink::Start(LinkListener* listener) {
  listener_ = listener;
  id_ = nextId++;
  Links()[id_] = weak_from_this();
  // With the Manager's defaults this is 20 s + 20 s = 40 s. The pending wait owns a reference to
  // the link until the timer fires or is cancelled.
  deadline_.expires_after(settings_.connectTimeout + settings_.handshakeTimeout);
  deadline_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    if (ec || self->done_ || self->up_) return;
    self->Fail(LinkStage::Handshake, "WebSocket handshake: timed out", false);
  });
  const std::string url = std::string(settings_.url.tls ? "wss://" : "ws://") + settings_.url.HostHeader() + settings_.target;
  sosl_open(id_, url.c_str());
}

void BrowserLink::OnUp() {
  if (done_) return;
  up_ = true;
  deadline_.cancel();
  // Emptied before the listener is told, so early frames go out ahead of whatever OnLinkUp sends.
  while (!queue_.empty()) {
    sosl_send(id_, queue_.front().data(), static_cast<int>(queue_.front().size()));
    queue_.pop_front();
  }
  if (listener_) listener_->OnLinkUp();
}

void BrowserLink::OnFrame(std::string frame, bool binary) {
  if (done_ || !listener_) return;
  // The limit is inclusive: a frame of exactly readMessageMax bytes still passes.
  if (frame.size() > settings_.readMessageMax) return Fail(LinkStage::Session, "read: message too big", false);
  listener_->OnLinkFrame(std::move(frame), binary);
}

void BrowserLink::OnDown(int code, bool clean, const std::string& reason) {
  if (done_) return;
  const std::string detail = "WebSocket closed (" + std::to_string(code) + (reason.empty() ? "" : ", " + reason) + ")";
  if (!up_) return Fail(LinkStage::Handshake, "WebSocket handshake: " + detail, false);
  // 1000, 1001 and a clean close are the peer's orderly end; 1006 and the rest are losses.
  Fail(LinkStage::Session, "read: " + detail, clean || code == 1000 || code == 1001);
}

void BrowserLink::Send(std::string frame) {
  if (done_) return;
  if (!up_) {
    queue_.push_back(std::move(frame));
    return;
  }
  sosl_send(id_, frame.data(), static_cast<int>(frame.size()));
}

void BrowserLink::Shutdown() {
  // The page's WebSocket sends what it has buffered before its close frame.
  listener_ = nullptr;
  Close();
}

void BrowserLink::Abort() {
  listener_ = nullptr;
  queue_.clear();
  Close();
}

void BrowserLink::Close() {
  if (done_) return;
  done_ = true;
  deadline_.cancel();
  if (id_ != 0) sosl_close(id_);
}

void BrowserLink::Fail(LinkStage stage, const std::string& message, bool closedByPeer) {
  if (done_) return;
  // The listener is detached and the link closed before the report, so a listener that answers
  // with Send or Abort finds the link already done.
  LinkListener* listener = listener_;
  listener_ = nullptr;
  Close();
  if (!listener) return;
  LinkFailure failure;
  failure.stage = stage;
  failure.message = message;
  failure.closedByPeer = closedByPeer;
  listener->OnLinkDown(failure);
}

}  // namespace sio

extern "C" {

EMSCRIPTEN_KEEPALIVE void sosl_up(int id) {
  sio::Deliver(id, [](sio::BrowserLink& link) { link.OnUp(); });
}

EMSCRIPTEN_KEEPALIVE void sosl_frame(int id, char* data, int length, int binary) {
  // The buffer becomes ours: it is copied because the posted handler runs later, then freed. The
  // explicit length keeps zero bytes inside binary frames.
  std::string frame(data, static_cast<std::size_t>(length));
  std::free(data);
  sio::Deliver(id, [frame = std::move(frame), binary](sio::BrowserLink& link) mutable {
    link.OnFrame(std::move(frame), binary != 0);
  });
}

EMSCRIPTEN_KEEPALIVE void sosl_down(int id, int code, int clean, char* reason) {
  // A null reason becomes an empty text, and free accepts null.
  std::string why = reason ? std::string(reason) : std::string();
  std::free(reason);
  sio::Deliver(id, [code, clean, why = std::move(why)](sio::BrowserLink& link) { link.OnDown(code, clean != 0, why); });
}

}  // extern "C"
