#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>

#include "sio/server/ConnectionCaps.hpp"
#include "sio/server/IoPool.hpp"
#include "sio/server/Mailbox.hpp"
#include "sio/server/Server.hpp"

namespace sio::srv {

class Connection;

// What the server and every connection it accepted share: the options, the application's
// callbacks, the socket id map, the set of live connections and the I/O threads, if any.
// Connections hold it by shared_ptr, so one that finishes after the Server object is gone still
// finds valid memory; Stop() empties the callbacks, so no application code runs after it.
//
// Two threads of control: the application's (its io_context `io`: the callbacks, the socket
// map, every ServerSocket) and the I/O side (a connection's own executor: its stream, framing,
// heartbeat and decoding). Without I/O threads both are the application's io_context and every
// hop is a plain call; with them a hop is a post, which keeps per-connection order because each
// connection lives on one single-threaded context.
class Hub : public std::enable_shared_from_this<Hub> {
 public:
  using Executor = boost::asio::any_io_executor;

  Hub(boost::asio::io_context& ioContext, ServerOptions serverOptions);
  ~Hub();

  boost::asio::io_context& io;  // the application's
  const ServerOptions options;
  ConnectionCaps caps;
  // Application thread only.
  Server::ConnectionHandler onConnection;
  Server::HttpHandler onHttp;
  Server::AsyncHttpHandler onHttpAsync;
  std::unordered_map<std::string, std::weak_ptr<ServerSocket>> sockets;
  // Set before listening, read-only afterwards.
  std::unique_ptr<boost::asio::ssl::context> tls;
  std::atomic<bool> stopped{false};

  bool Threaded() const { return pool_ != nullptr; }
  // Where the next accepted connection lives (round robin over the I/O threads).
  Executor NextIoExecutor();
  Executor AcceptExecutor();
  // Joins the I/O threads after up to `grace` for the work under way; later hops to them are dropped.
  void FinishIo(std::chrono::milliseconds grace);

  // Runs `f` on the application's thread: at once without I/O threads, else posted; from an I/O
  // thread in that thread's batch for the application (in order).
  template <class F>
  void ToApp(F&& f) {
    if (!Threaded()) {
      f();
      return;
    }
    const std::size_t lane = pool_->CurrentLane();
    if (lane == IoPool::kNoLane) {
      boost::asio::post(io, std::forward<F>(f));
    } else {
      toApp_[lane]->Push(std::forward<F>(f));
    }
  }
  // Application thread: sends the batches staged by ToLane now rather than at the end of the turn.
  void KickLanes();
  // The I/O thread an executor belongs to, or IoPool::kNoLane.
  std::size_t LaneOf(const Executor& executor) const;
  // Runs `f` on I/O thread `lane` (from the application's thread): at once without I/O threads;
  // dropped once they are gone. What the application hands over in one turn of its io_context
  // reaches each I/O thread in one batch (one wake-up), after the handlers already queued there.
  template <class F>
  void ToLane(std::size_t lane, F&& f) {
    if (!Threaded() || lane == IoPool::kNoLane) {
      f();
      return;
    }
    if (pool_->Finished()) return;
    // Gathered here, on this thread, and moved into the lane's mailbox under one lock per turn.
    if (laneItems_[lane].empty()) stagedLanes_.push_back(lane);
    laneItems_[lane].emplace_back(std::forward<F>(f));
    if (kickPosted_) return;
    kickPosted_ = true;
    boost::asio::post(io, [self = shared_from_this()] { self->KickLanes(); });
  }
  // Runs `f` on a connection's executor: at once without I/O threads, else posted (dropped once
  // the I/O threads are gone).
  template <class F>
  void ToIo(const Executor& executor, F&& f) {
    if (!Threaded()) {
      f();
    } else if (!pool_->Finished()) {
      boost::asio::post(executor, std::forward<F>(f));
    }
  }

  std::uint64_t Track(std::weak_ptr<Connection> connection) {
    std::lock_guard lock(connectionsMutex_);
    const std::uint64_t id = nextConnectionId_++;
    connections_.emplace(id, std::move(connection));
    return id;
  }
  void Untrack(std::uint64_t id) {
    std::lock_guard lock(connectionsMutex_);
    connections_.erase(id);
  }
  // A snapshot: closing one may run application code that opens or ends others.
  std::vector<std::shared_ptr<Connection>> LiveConnections() const {
    std::lock_guard lock(connectionsMutex_);
    std::vector<std::shared_ptr<Connection>> live;
    for (const auto& [id, weak] : connections_)
      if (auto connection = weak.lock()) live.push_back(std::move(connection));
    return live;
  }

  // Application code is not ours to trust with the server's life: a throwing handler (say, a
  // get<std::string>() on a peer's number) is logged and the server goes on.
  template <class F>
  void Guarded(const char* what, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      LogError(std::string(what) + " threw: " + e.what());
    } catch (...) {
      LogError(std::string(what) + " threw a non-standard exception");
    }
  }
  // From any thread: the line reaches the log callback on the application's thread.
  void Log(const std::string& line) { Report(line, false); }
  // The same, for a programming error (options.logError).
  void LogError(const std::string& line) { Report(line, true); }

 private:
  void Report(const std::string& line, bool error);
  void Write(const std::string& line, bool error) const;

  std::unique_ptr<IoPool> pool_;
  std::vector<std::shared_ptr<Mailbox>> toApp_;   // by lane
  std::vector<std::shared_ptr<Mailbox>> toLane_;  // by lane
  // Application thread: the work staged for each lane, the lanes with some, and whether their
  // kick is posted.
  std::vector<std::vector<std::function<void()>>> laneItems_;
  std::vector<std::size_t> stagedLanes_;
  bool kickPosted_ = false;
  std::atomic<std::size_t> nextLane_{0};
  mutable std::mutex connectionsMutex_;
  std::unordered_map<std::uint64_t, std::weak_ptr<Connection>> connections_;
  std::uint64_t nextConnectionId_ = 1;
};

}  // namespace sio::srv
