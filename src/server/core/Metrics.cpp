/*
 * Counts what the server does and renders the counts as a Prometheus page. The Count and Observe
 * methods add to maps and totals held here, and Render writes those together with the figures of
 * the moment that the caller passes in a MetricsSnapshot. Event names go through Label both when
 * counted and when looked up, so the two agree on the key. Rendering changes nothing, so the
 * counters keep growing from one page to the next.
 */
#include "server/core/Metrics.hpp"

#include <sstream>

namespace server {

std::string Metrics::Label(std::string_view event) {
  // Unknown events share one key, which bounds the map however many names clients send.
  return IsKnownRequestEvent(event) ? std::string(event) : std::string("other");
}

void Metrics::CountRequest(std::string_view event) { ++requests_[Label(event)]; }

void Metrics::CountRefusal(std::string_view event, Refusal refusal) {
  // Keyed by event and reason together; a pair that has not occurred has no entry and so no line
  // on the page.
  ++refusals_[{Label(event), std::string(RefusalName(refusal))}];
}

void Metrics::ObserveMoveLatency(std::chrono::nanoseconds latency) {
  const double seconds = std::chrono::duration<double>(latency).count();
  for (std::size_t i = 0; i < kLatencyBuckets.size(); ++i) {
    // Buckets are cumulative, as Prometheus expects: a move adds to each bucket whose bound it
    // fits under. One of 3 ms misses 0.0025 and counts in 0.005 and the six above it. One of 2 s
    // fits none and shows only in the total count.
    if (seconds <= kLatencyBuckets[i]) ++latencyBuckets_[i];
  }
  ++latencyCount_;
  latencySum_ += seconds;
}

std::uint64_t Metrics::Requests(std::string_view event) const {
  // Uses find() so that asking creates no entry. An unknown event returns the count of all unknown
  // ones, since they share "other".
  auto it = requests_.find(Label(event));
  return it == requests_.end() ? 0 : it->second;
}

std::uint64_t Metrics::Refusals(std::string_view event, Refusal refusal) const {
  auto it = refusals_.find({Label(event), std::string(RefusalName(refusal))});
  return it == refusals_.end() ? 0 : it->second;
}

std::uint64_t Metrics::TotalRefusals() const {
  std::uint64_t total = 0;
  for (const auto& [key, n] : refusals_) total += n;
  return total;
}

std::string Metrics::Render(const MetricsSnapshot& now) const {
  std::ostringstream out;
  // Writes a family of one unlabelled sample: HELP, TYPE, then the value. Families with labels are
  // written by hand below, because their HELP and TYPE must appear once, ahead of all their
  // samples.
  auto gauge = [&](std::string_view name, std::string_view help, auto value) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << " gauge\n" << name << ' ' << value << '\n';
  };
  gauge("sos_sockets", "Connected Socket.IO sockets.", now.sockets);
  gauge("sos_signed_in_users", "Users signed in on a connected socket.", now.signedInUsers);
  gauge("sos_running_matches", "Matches being refereed.", now.runningMatches);
  gauge("sos_store_queue", "Store jobs waiting for the store thread.", now.storeQueue);
  // Flags go out as 1 or 0, since a sample's value must be a number.
  gauge("sos_store_available", "0 while the store fails every job (read-only or full disk, lock held).",
        now.storeAvailable ? 1 : 0);
  gauge("sos_maintenance", "1 while a maintenance window is running.", now.maintenance ? 1 : 0);

  out << "# HELP sos_queue_length Players waiting for an opponent, by room bet.\n# TYPE sos_queue_length gauge\n";
  // One sample for each bet in the snapshot; when there are none, the family still shows its HELP
  // and TYPE.
  for (const auto& [bet, length] : now.queueLengths) out << "sos_queue_length{bet=\"" << bet << "\"} " << length << '\n';

  out << "# HELP sos_requests_total Requests taken, by event.\n# TYPE sos_requests_total counter\n";
  for (const auto& [event, n] : requests_) out << "sos_requests_total{event=\"" << event << "\"} " << n << '\n';

  out << "# HELP sos_refusals_total Requests refused, by event and reason.\n# TYPE sos_refusals_total counter\n";
  for (const auto& [key, n] : refusals_) {
    out << "sos_refusals_total{event=\"" << key.first << "\",reason=\"" << key.second << "\"} " << n << '\n';
  }

  // Both caps are labels of one metric, so a query can sum them or tell them apart.
  out << "# HELP sos_upgrades_refused_total WebSocket upgrades refused with 503, by the cap reached.\n"
         "# TYPE sos_upgrades_refused_total counter\n"
      << "sos_upgrades_refused_total{cap=\"sockets\"} " << now.refusedAtSocketCap << '\n'
      << "sos_upgrades_refused_total{cap=\"address\"} " << now.refusedAtAddressCap << '\n';
  out << "# HELP sos_connections_refused_total Connections closed at accept: their address held all it may.\n"
         "# TYPE sos_connections_refused_total counter\n"
      << "sos_connections_refused_total " << now.refusedConnections << '\n';

  out << "# HELP sos_sign_ins_total Successful sign-ins.\n# TYPE sos_sign_ins_total counter\n"
      << "sos_sign_ins_total " << signIns_ << '\n';

  out << "# HELP sos_dropped_sockets_total Sockets the server dropped, by reason.\n"
         "# TYPE sos_dropped_sockets_total counter\n";
  // The reason is written into the label as it was given, so callers of CountDroppedSocket should
  // pass short fixed words, without quotes, backslashes or line breaks. Each different word adds a
  // series.
  for (const auto& [why, n] : dropped_) out << "sos_dropped_sockets_total{reason=\"" << why << "\"} " << n << '\n';

  // The counterpart of `gauge` for values that only grow.
  auto counter = [&](std::string_view name, std::string_view help, std::uint64_t value) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << " counter\n" << name << ' ' << value << '\n';
  };
  counter("sos_store_jobs_total", "Store jobs run.", now.store.jobs);
  counter("sos_store_reads_refused_total", "Store reads refused for a full store queue, answered as a store outage.",
          now.store.readsRefused);
  counter("sos_store_reads_shared_total",
          "Leaderboard, profile and balance reads answered from memory or by a read already under way.",
          now.store.readsShared);
  out << "# HELP sos_store_retries_total Store transactions run again after losing a race with another server, by "
         "SQLSTATE.\n# TYPE sos_store_retries_total counter\n";
  for (const auto& [state, n] : now.store.retries) out << "sos_store_retries_total{sqlstate=\"" << state << "\"} " << n << '\n';
  counter("sos_store_retries_exhausted_total", "Store operations that lost the race on every try and failed.",
          now.store.retriesExhausted);

  for (const auto& [name, value] : now.matchCounters) {
    // The name becomes part of the metric's own name and not a label, so it may hold only letters,
    // digits and underscores. A counter named "draws" would appear as sos_draws_total.
    const std::string metric = "sos_" + name + "_total";
    out << "# HELP " << metric << " Match desk counter since start.\n# TYPE " << metric << " counter\n"
        << metric << ' ' << value << '\n';
  }

  out << "# HELP sos_move_latency_seconds Time from a move's arrival to its result being sent.\n"
         "# TYPE sos_move_latency_seconds histogram\n";
  // The counts were made cumulative when observed, so they are written as they stand; adding them
  // up here would count moves twice.
  for (std::size_t i = 0; i < kLatencyBuckets.size(); ++i) {
    out << "sos_move_latency_seconds_bucket{le=\"" << kLatencyBuckets[i] << "\"} " << latencyBuckets_[i] << '\n';
  }
  // The format requires the +Inf bucket to equal the count, so both come from latencyCount_. This
  // is also where moves slower than the last bound of 1 s appear.
  out << "sos_move_latency_seconds_bucket{le=\"+Inf\"} " << latencyCount_ << '\n'
      << "sos_move_latency_seconds_sum " << latencySum_ << '\n'
      << "sos_move_latency_seconds_count " << latencyCount_ << '\n';
  return out.str();
}

}  // namespace server
