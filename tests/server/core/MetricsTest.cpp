/*
 * Feeds request, refusal and latency figures into the metrics, adds a snapshot of gauges and
 * counters taken elsewhere, and checks the text page rendered from both. Counts build up inside
 * the metrics object, while snapshot values are passed in at each rendering. The second test keeps
 * the number of labels bounded when clients send made-up event names.
 */
#include "server/core/Metrics.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace server {
namespace {

using namespace std::chrono_literals;

TEST(Metrics, RendersPrometheusText) {
  Metrics metrics;
  metrics.CountRequest("SP");
  metrics.CountRequest("SP");
  metrics.CountRefusal("MOU", Refusal::BadData);
  // An empty event name can't be a label of its own, so it is rendered as "other".
  metrics.CountRefusal("", Refusal::NotJson);
  metrics.ObserveMoveLatency(2ms);
  // Buckets are cumulative: 2 ms first counts under le="0.0025" and 30 ms under le="0.05", which
  // therefore shows 2, as does +Inf.
  metrics.ObserveMoveLatency(30ms);
  MetricsSnapshot now;
  now.sockets = 3;
  now.signedInUsers = 2;
  now.queueLengths = {{100, 1}, {500, 0}};
  now.runningMatches = 4;
  now.storeAvailable = false;
  now.matchCounters = {{"matches_started", 7}, {"turn_timeouts", 2}};
  now.store.jobs = 40;
  now.store.readsRefused = 5;
  now.store.readsShared = 30;
  // A code with zero retries still gets its line, as does the empty queue above, so the series
  // exists before its first event.
  now.store.retries = {{"40P01", 3}, {"40001", 0}, {"23505", 1}};
  now.store.retriesExhausted = 1;
  const std::string page = metrics.Render(now);
  // The newline in each expected string pins the whole value: "sos_sockets 3\n" would not match a
  // count of 30.
  for (const char* line : {
           "sos_sockets 3\n", "sos_signed_in_users 2\n", "sos_running_matches 4\n", "sos_store_available 0\n",
           "sos_queue_length{bet=\"100\"} 1\n", "sos_queue_length{bet=\"500\"} 0\n",
           "sos_requests_total{event=\"SP\"} 2\n",
           "sos_refusals_total{event=\"MOU\",reason=\"bad_data\"} 1\n",
           "sos_refusals_total{event=\"other\",reason=\"not_json\"} 1\n",
           "sos_move_latency_seconds_bucket{le=\"0.001\"} 0\n",
           "sos_move_latency_seconds_bucket{le=\"0.0025\"} 1\n",
           "sos_move_latency_seconds_bucket{le=\"0.05\"} 2\n",
           "sos_move_latency_seconds_bucket{le=\"+Inf\"} 2\n",
           "sos_move_latency_seconds_count 2\n",
           "# TYPE sos_move_latency_seconds histogram\n",
           "# TYPE sos_requests_total counter\n",
           "sos_matches_started_total 7\n", "sos_turn_timeouts_total 2\n",
           "# TYPE sos_turn_timeouts_total counter\n",
           "sos_store_jobs_total 40\n", "sos_store_reads_refused_total 5\n", "sos_store_reads_shared_total 30\n",
           "sos_store_retries_total{sqlstate=\"40P01\"} 3\n", "sos_store_retries_total{sqlstate=\"40001\"} 0\n",
           "sos_store_retries_total{sqlstate=\"23505\"} 1\n", "sos_store_retries_exhausted_total 1\n",
           "# TYPE sos_store_retries_total counter\n",
       }) {
    EXPECT_NE(page.find(line), std::string::npos) << line;
  }
  // Every line is a comment or "name{labels} value".
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#")) continue;
    EXPECT_NE(line.rfind(' '), std::string::npos) << line;
    EXPECT_TRUE(line.starts_with("sos_")) << line;
  }
}

TEST(Metrics, UnknownEventNamesShareOneLabel) {
  Metrics metrics;
  for (int i = 0; i < 100; ++i) metrics.CountRefusal("junk" + std::to_string(i), Refusal::UnknownEvent);
  // The lookup folds names as the counting does: "anything" was never counted, yet reads the
  // shared total of 100.
  EXPECT_EQ(metrics.Refusals("anything", Refusal::UnknownEvent), 100u);
  const std::string page = metrics.Render({});
  EXPECT_EQ(page.find("junk"), std::string::npos);
}

}  // namespace
}  // namespace server
