/*
 * Parses a Redis address and runs a hiredis connection on one dedicated thread. Callers only
 * append jobs to a queue under `mutex_`; the thread takes them out in batches, connects when it
 * has no connection, writes the batch and matches replies to jobs by position. Replies to
 * `Command` leave through `deliver_`, while `Call` blocks on a future that the thread fulfils
 * itself. A transport failure drops the connection, and each job without a reply is either queued
 * again or answered with a fault. `context_` and `failing_` need no lock because the running
 * thread alone touches them.
 */
#include "server/cluster/RedisClient.hpp"

#include <charconv>
#include <future>
#include <iostream>
#include <memory>

#include <hiredis/hiredis.h>

namespace server {
namespace {

// Commands sent in one go before their replies are read.
constexpr std::size_t kBatch = 256;

// Splits into whole seconds and the rest in microseconds: 1500 ms gives 1 s and 500000 us.
timeval TimevalOf(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<long>(ms.count() / 1000);
  tv.tv_usec = static_cast<long>((ms.count() % 1000) * 1000);
  return tv;
}

// Copies the reply, nested arrays included, so the caller can free the original right after. Texts
// are taken by length, which keeps zero bytes inside them.
RedisReply Convert(const redisReply* reply) {
  RedisReply out;
  if (!reply) return RedisReply::Fault("no reply");
  switch (reply->type) {
    case REDIS_REPLY_NIL: out.kind = RedisReply::Kind::Nil; break;
    case REDIS_REPLY_INTEGER: out.kind = RedisReply::Kind::Integer; out.integer = reply->integer; break;
    case REDIS_REPLY_STRING:
      out.kind = RedisReply::Kind::Text;
      out.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_STATUS: out.kind = RedisReply::Kind::Status; out.text.assign(reply->str, reply->len); break;
    case REDIS_REPLY_ERROR: out.kind = RedisReply::Kind::Error; out.text.assign(reply->str, reply->len); break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      for (std::size_t i = 0; i < reply->elements; ++i) out.items.push_back(Convert(reply->element[i]));
      break;
    default: return RedisReply::Fault("unexpected reply type " + std::to_string(reply->type));
  }
  return out;
}

}  // namespace

std::optional<RedisAddress> ParseRedisAddress(std::string_view text) {
  if (text.starts_with("redis://")) text.remove_prefix(8);
  RedisAddress address;
  const auto at = text.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view credentials = text.substr(0, at);
    text = text.substr(at + 1);
    const auto colon = credentials.find(':');
    if (colon == std::string_view::npos) {
      address.password = std::string(credentials);
    } else {
      address.user = std::string(credentials.substr(0, colon));
      address.password = std::string(credentials.substr(colon + 1));
    }
    if (address.password.empty()) return std::nullopt;
  }
  const auto slash = text.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view db = text.substr(slash + 1);
    text = text.substr(0, slash);
    if (!db.empty()) {
      auto [end, ec] = std::from_chars(db.data(), db.data() + db.size(), address.database);
      if (ec != std::errc() || end != db.data() + db.size() || address.database < 0) return std::nullopt;
    }
  }
  const auto colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (ec != std::errc() || end != port.data() + port.size() || address.port <= 0 || address.port > 65535) {
      return std::nullopt;
    }
    text = text.substr(0, colon);
  }
  if (text.empty()) return std::nullopt;
  address.host = std::string(text);
  return address;
}

RedisClient::RedisClient(RedisAddress address, std::chrono::milliseconds deadline, Deliver deliver)
    : address_(std::move(address)), deadline_(deadline), deliver_(std::move(deliver)) {
  // Started last, since `Run` uses the other members at once. The connection itself waits for the
  // first command.
  thread_ = std::thread([this] { Run(); });
}

RedisClient::~RedisClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Only jobs still queued go. A batch the thread has already taken runs to its end before
    // `join` returns, so its callbacks may still reach `deliver_`.
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
  Drop();
}

void RedisClient::SetLog(Log log) {
  std::lock_guard lock(mutex_);
  log_ = std::move(log);
}

void RedisClient::Command(std::vector<std::string> args, Done done, int attempts) {
  Job job;
  job.args = std::move(args);
  job.attempts = attempts;
  if (done) {
    // The thread runs this wrapper, which only passes the caller's `done` and the reply on to
    // `deliver_`.
    job.done = [this, done = std::move(done)](RedisReply reply) mutable {
      deliver_([done = std::move(done), reply = std::move(reply)]() mutable { done(std::move(reply)); });
    };
  }
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

RedisReply RedisClient::Call(std::vector<std::string> args) {
  // Shared because `std::function` needs a copyable callable and a promise can only be moved. It
  // is fulfilled without `deliver_`, so the wait does not depend on the waiting thread running
  // anything.
  auto promise = std::make_shared<std::promise<RedisReply>>();
  auto future = promise->get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return RedisReply::Fault("redis client stopped");
    queue_.push_back(Job{std::move(args), [promise](RedisReply reply) { promise->set_value(std::move(reply)); }});
  }
  wake_.notify_one();
  return future.get();
}

bool RedisClient::Available() const {
  std::lock_guard lock(mutex_);
  return available_;
}

void RedisClient::Run() {
  std::vector<Job> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      // Takes at most `kBatch` jobs, so 600 waiting ones go as 256, 256 and 88. The lock ends
      // before the network work, so `Command` never waits for Redis.
      while (!queue_.empty() && batch.size() < kBatch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    RunBatch(batch);
    batch.clear();
  }
}

bool RedisClient::Connect() {
  if (context_) return true;
  const timeval tv = TimevalOf(deadline_);
  context_ = redisConnectWithTimeout(address_.host.c_str(), address_.port, tv);
  if (!context_ || context_->err) {
    Report(std::string("cannot connect to redis ") + address_.host + ":" + std::to_string(address_.port) + ": " +
           (context_ ? context_->errstr : "out of memory"));
    // A failed connect can still return a context holding the error, which has to be freed.
    Drop();
    return false;
  }
  if (redisSetTimeout(context_, tv) != REDIS_OK) {
    Report("cannot set the redis deadline");
    Drop();
    return false;
  }
  if (!address_.password.empty()) {
    std::vector<const char*> argv{"AUTH"};
    std::vector<std::size_t> lengths{4};
    if (!address_.user.empty()) {
      argv.push_back(address_.user.data());
      lengths.push_back(address_.user.size());
    }
    argv.push_back(address_.password.data());
    lengths.push_back(address_.password.size());
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    const bool ok = reply && reply->type == REDIS_REPLY_STATUS;
    const std::string why = reply && reply->type == REDIS_REPLY_ERROR ? std::string(reply->str, reply->len) : "no reply";
    if (reply) freeReplyObject(reply);
    if (!ok) {
      // Never the password itself.
      Report("redis refused the password: " + why);
      Drop();
      return false;
    }
  }
  // A new connection starts in database 0, so any other must be selected before the first job
  // runs.
  if (address_.database != 0) {
    auto* reply = static_cast<redisReply*>(redisCommand(context_, "SELECT %d", address_.database));
    const bool ok = reply && reply->type == REDIS_REPLY_STATUS;
    if (reply) freeReplyObject(reply);
    if (!ok) {
      Report("redis SELECT " + std::to_string(address_.database) + " failed");
      Drop();
      return false;
    }
  }
  return true;
}

void RedisClient::Drop() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

void RedisClient::RunBatch(std::vector<Job>& batch) {
  auto failAll = [&](std::size_t from, const std::string& why) {
    for (std::size_t i = from; i < batch.size(); ++i) Unanswered(batch[i], why);
  };
  if (!Connect()) return failAll(0, "redis unavailable");
  for (const Job& job : batch) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& arg : job.args) {
      argv.push_back(arg.data());
      lengths.push_back(arg.size());
    }
    // This only fills the output buffer; the first `redisGetReply` sends it. A failure here
    // therefore leaves every job unanswered.
    if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
      const std::string why = std::string("redis: ") + context_->errstr;
      Report(why);
      Drop();
      return failAll(0, why);
    }
  }
  std::vector<RedisReply> replies;
  replies.reserve(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    void* raw = nullptr;
    // Replies come in command order, so the i-th belongs to `batch[i]`. If reading fails at i = 2
    // of 5, jobs 0 and 1 get their replies and 2 to 4 go to `Unanswered`. An error sent by Redis
    // itself is a reply and is not retried.
    if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
      const std::string why = std::string("redis: ") + (context_->errstr[0] ? context_->errstr : "no reply");
      Report(why);
      Drop();
      // The replies that did come are answers all the same.
      for (std::size_t done = 0; done < replies.size(); ++done) {
        if (batch[done].done) batch[done].done(std::move(replies[done]));
      }
      return failAll(i, why);
    }
    auto* reply = static_cast<redisReply*>(raw);
    replies.push_back(Convert(reply));
    freeReplyObject(reply);
  }
  // Before the answers: whoever reads one sees the outage over.
  Worked();
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (batch[i].done) batch[i].done(std::move(replies[i]));
  }
}

void RedisClient::Unanswered(Job& job, const std::string& why) {
  if (job.attempts > 1) {
    --job.attempts;
    std::lock_guard lock(mutex_);
    // No wake-up is needed: this is the client thread, which checks the queue before it sleeps.
    if (!stopping_) queue_.push_back(std::move(job));
    return;
  }
  if (job.done) job.done(RedisReply::Fault(why));
}

void RedisClient::Report(const std::string& what) {
  Log log;
  {
    std::lock_guard lock(mutex_);
    available_ = false;
    // Copied so the log runs outside the lock and may itself call the client.
    log = log_;
  }
  if (failing_) return;
  failing_ = true;
  if (log) {
    log(what);
  } else {
    std::cerr << what << "\n";
  }
}

void RedisClient::Worked() {
  Log log;
  {
    std::lock_guard lock(mutex_);
    available_ = true;
    log = log_;
  }
  // Only the first fully answered batch after a failure logs the recovery.
  if (!failing_) return;
  failing_ = false;
  if (log) log("redis working again");
}

}  // namespace server
