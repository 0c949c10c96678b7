/*
 * Measures latency and throughput of a Socket.IO server with closed-loop clients spread over
 * threads. RunEchoLoad gives each thread a Worker, waits on one latch until the workers have ended
 * their connect phase, publishes a common start time and opens a second latch that lets them send.
 * From then on OnAnswer drives a client: it checks the answer, records the time and sends the next
 * request until the window ends. Samples stay inside their Worker and are merged after the threads
 * are joined, so they need no lock.
 */
#include "EchoLoad.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "sio/client/Manager.hpp"

namespace sos::bench {
namespace {

using Clock = std::chrono::steady_clock;

// One connection in the closed loop: send, wait for "res", check it, send the next.
struct LoadClient {
  std::unique_ptr<sio::Manager> manager;
  std::uint64_t seq = 0;
  Clock::time_point sentAt;
  bool connected = false;
  // Set by an answer that arrives at or past the end of the window, or by a disconnect. Run()
  // leaves its measuring loop early once it is set on every client.
  bool finished = false;
};

std::string Request(std::uint64_t seq) {
  // The shape of a game move: small, nested, a few fields.
  return R"({"en":"MOV","data":{"row":3,"col":4,"letter":"S","seq":)" + std::to_string(seq) + "}}";
}

// The clients of one thread, on its own io_context.
class Worker {
 public:
  Worker(const EchoLoadPlan& plan, int clients, std::latch& connected, std::latch& go,
         std::atomic<std::int64_t>& startNanos)
      : plan_(plan), connected_(connected), go_(go), startNanos_(startNanos) {
    for (int i = 0; i < clients; ++i) {
      sio::ManagerOptions options;
      options.reconnection = false;
      clients_.push_back(std::make_unique<LoadClient>());
      clients_.back()->manager = std::make_unique<sio::Manager>(io_, plan.url, options);
    }
  }

  void Run() {
    for (auto& client : clients_) Attach(*client);
    for (auto& client : clients_) client->manager->Open();
    const auto connectDeadline = Clock::now() + std::chrono::seconds(30);
    // Each pass blocks for at most 50 ms, so the deadline and the error count are looked at again
    // even when no handler runs.
    while (Clock::now() < connectDeadline && !AllConnected() && errors_ == 0)
      io_.run_one_for(std::chrono::milliseconds(50));
    if (!AllConnected()) Error("not every client connected within 30 s");

    // Every worker's clients are connected before anyone's clock starts.
    connected_.count_down();
    // The count above goes down even after a failed connect, or RunEchoLoad would wait for good.
    // The start time is stored before this latch opens, so the load below sees the final value.
    go_.wait();
    const auto start = Clock::time_point(Clock::duration(startNanos_.load()));
    measureFrom_ = start + plan_.warmup;
    end_ = measureFrom_ + plan_.duration;
    for (auto& client : clients_)
      if (client->connected) Send(*client);
    while (Clock::now() < end_ + std::chrono::seconds(5) && !AllFinished()) io_.run_one_for(std::chrono::milliseconds(50));
    for (auto& client : clients_) client->manager->Close();
    io_.poll();
  }

  std::vector<std::uint32_t> samples;
  std::uint64_t errors_ = 0;
  std::string firstError;

 private:
  void Attach(LoadClient& client) {
    client.manager->OnConnect = [&client] { client.connected = true; };
    client.manager->OnError = [this](const std::string& message) { Error(message); };
    client.manager->OnDisconnect = [this, &client](const std::string& reason) {
      if (!client.finished) Error("disconnected: " + reason);
      client.finished = true;
    };
    client.manager->On("res", [this, &client](const sio::Manager::Args& args) { OnAnswer(client, args); });
  }

  void Send(LoadClient& client) {
    client.sentAt = Clock::now();
    // The number is raised before it is sent, so client.seq names the request in flight and the
    // first one carries 1.
    client.manager->Emit("req", Request(++client.seq));
  }

  void OnAnswer(LoadClient& client, const sio::Manager::Args& args) {
    const auto now = Clock::now();
    // A missing seq reads as 0, which matches no request because numbering starts at 1.
    const bool right = args.size() == 1 && args[0].is_object() && args[0].contains("data") &&
                       args[0]["data"].value("seq", std::uint64_t{0}) == client.seq;
    if (!right) Error("unexpected answer: " + (args.empty() ? std::string("none") : args[0].dump()));
    // Both ends must lie inside the window: a request sent during the warm-up but answered after
    // it is left out.
    if (client.sentAt >= measureFrom_ && now <= end_)
      samples.push_back(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - client.sentAt).count()));
    if (now < end_) {
      Send(client);
    } else {
      client.finished = true;
    }
  }

  void Error(const std::string& message) {
    if (errors_++ == 0) firstError = message;
  }

  bool AllConnected() const {
    return std::all_of(clients_.begin(), clients_.end(), [](const auto& c) { return c->connected; });
  }
  bool AllFinished() const {
    return std::all_of(clients_.begin(), clients_.end(), [](const auto& c) { return c->finished; });
  }

  const EchoLoadPlan& plan_;
  std::latch& connected_;
  std::latch& go_;
  std::atomic<std::int64_t>& startNanos_;
  // Declared before the clients, so it is destroyed after the managers that were built on it.
  boost::asio::io_context io_;
  std::vector<std::unique_ptr<LoadClient>> clients_;
  Clock::time_point measureFrom_;
  Clock::time_point end_;
};

}  // namespace

double Percentile(std::vector<std::uint32_t>& samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // With 5 samples, p = 50 gives ceil(2.5) = 3, the third smallest, at index 2. Rank 0, from p =
  // 0, is held at index 0.
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
  return samples[std::min(samples.size() - 1, rank == 0 ? 0 : rank - 1)];
}

EchoLoadResult RunEchoLoad(const EchoLoadPlan& plan) {
  const int threads = std::max(1, std::min(plan.threads, plan.clients));
  std::atomic<std::int64_t> startNanos{0};
  std::latch connected(threads);
  std::latch go(1);
  std::vector<std::unique_ptr<Worker>> workers;
  for (int t = 0; t < threads; ++t) {
    // The remainder goes to the first threads: 10 clients on 4 threads make 3, 3, 2 and 2.
    const int share = plan.clients / threads + (t < plan.clients % threads ? 1 : 0);
    workers.push_back(std::make_unique<Worker>(plan, share, connected, go, startNanos));
  }
  std::vector<std::thread> running;
  for (auto& worker : workers) running.emplace_back([&worker] { worker->Run(); });
  connected.wait();
  startNanos = Clock::now().time_since_epoch().count();
  go.count_down();
  for (auto& thread : running) thread.join();

  EchoLoadResult result;
  std::vector<std::uint32_t> all;
  for (auto& worker : workers) {
    // Raw samples are merged because percentiles of single threads cannot be combined into one for
    // the whole run.
    all.insert(all.end(), worker->samples.begin(), worker->samples.end());
    result.errors += worker->errors_;
    if (result.firstError.empty()) result.firstError = worker->firstError;
  }
  result.roundTrips = all.size();
  result.seconds = std::chrono::duration<double>(plan.duration).count();
  result.perSecond = static_cast<double>(result.roundTrips) / result.seconds;
  result.p50Micros = Percentile(all, 50);
  result.p99Micros = Percentile(all, 99);
  return result;
}

}  // namespace sos::bench
