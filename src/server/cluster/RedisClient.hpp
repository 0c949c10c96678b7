#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/cluster/RedisReply.hpp"

struct redisContext;

namespace server {

// Where a Redis server is: "redis://[[user]:password@]host[:port][/db]" or "host:port". With a
// password every connection authenticates (AUTH) before its first command.
struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
  int database = 0;
  std::string user;
  std::string password;
};
std::optional<RedisAddress> ParseRedisAddress(std::string_view text);

// One connection to Redis, driven by its own thread so the game thread never waits on the
// network. Commands go out in the order they were given, pipelined in batches; each reply is
// handed back to the game thread through `deliver`. Connect and every command have a deadline; a
// command that misses it, or finds no connection, is answered with an Error reply, and the next
// batch connects afresh. An outage is logged when it starts and when it ends, not per command.
//
// Not a subscriber: blocking commands (BLPOP) belong on a client of their own, whose deadline
// covers the block.
class RedisClient {
 public:
  using Deliver = std::function<void(std::function<void()>)>;
  using Done = std::function<void(RedisReply)>;
  using Log = std::function<void(std::string_view)>;

  RedisClient(RedisAddress address, std::chrono::milliseconds deadline, Deliver deliver);
  // Stops the thread. Commands not yet sent are dropped without an answer.
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  void SetLog(Log log);
  // `done` may be empty (fire and forget; a failure is still logged as an outage). A command left
  // unanswered is sent again, up to `attempts` times in all, behind what was given meanwhile: only
  // for a command that may run twice (one that finds its own earlier run), since an unanswered one
  // may still have run.
  void Command(std::vector<std::string> args, Done done, int attempts = 1);
  // Waits for the reply: for start-up and tests, never the game loop.
  RedisReply Call(std::vector<std::string> args);
  bool Available() const;

 private:
  struct Job {
    std::vector<std::string> args;
    std::function<void(RedisReply)> done;  // runs on the client's thread
    int attempts = 1;                       // sends left, this one included
  };

  void Run();
  bool Connect();
  void Drop();
  void RunBatch(std::vector<Job>& batch);
  // An unanswered job: queued again while it has sends left, else answered with `why`.
  void Unanswered(Job& job, const std::string& why);
  void Report(const std::string& what);
  void Worked();

  RedisAddress address_;
  std::chrono::milliseconds deadline_;
  Deliver deliver_;
  Log log_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  bool available_ = true;
  redisContext* context_ = nullptr;  // client thread only
  bool failing_ = false;             // client thread only
  std::thread thread_;
};

}  // namespace server
