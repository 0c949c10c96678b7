#pragma once

#include <deque>
#include <memory>
#include <string>

#include <boost/asio/steady_timer.hpp>

#include "sio/client/Transport.hpp"

namespace sio {

// The browser build's transport: the page's own WebSocket (BrowserLink.js). The browser does the
// resolve, connect, TLS and WebSocket handshake as one step, bounded here by the connect and
// handshake timeouts together. What the page reports is posted onto the io_context, so the
// Manager hears of it in a frame's network phase, as on the desktop.
class BrowserLink final : public Transport, public std::enable_shared_from_this<BrowserLink> {
 public:
  BrowserLink(boost::asio::io_context& io, LinkSettings settings);
  ~BrowserLink() override;

  void Start(LinkListener* listener) override;
  void Send(std::string frame) override;
  void Shutdown() override;
  void Abort() override;

  boost::asio::io_context& Io() { return io_; }
  // From the page.
  void OnUp();
  void OnFrame(std::string frame, bool binary);
  void OnDown(int code, bool clean, const std::string& reason);

 private:
  void Fail(LinkStage stage, const std::string& message, bool closedByPeer);
  void Close();

  boost::asio::io_context& io_;
  LinkSettings settings_;
  LinkListener* listener_ = nullptr;
  boost::asio::steady_timer deadline_;
  std::deque<std::string> queue_;  // sent before the link was up
  int id_ = 0;
  bool up_ = false;
  bool done_ = false;
};

}  // namespace sio
