#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/Result.hpp"
#include "server/store/Store.hpp"

namespace server {

// The settlements of matches whose end was announced while the store could not take them: a small
// append-only file beside the store, one line per match, each flushed to the disk before the
// match's "RST" goes out. The next start replays it into the store before the matches left
// running are voided, so a result a player was told survives a kill during a store outage. The
// store applies a settlement once per match id, so a record replayed twice, or one the store took
// before the crash, changes nothing.
//
// It belongs to one server (one node of a cluster): its file lives in that server's data folder
// and is replayed by that server's next start. Not thread-safe: the game thread appends and
// releases, the start replays before the game runs.
class SettlementOutbox {
 public:
  explicit SettlementOutbox(std::filesystem::path file);

  // Appends the record and flushes it to the disk; what failed when the disk refused.
  base::Status<std::string> Append(const MatchSettlement& settlement);
  // The store took this match's settlement. Once none appended by this run is pending, the file
  // is removed.
  void Applied(const std::string& matchId);
  std::size_t Pending() const { return pending_.size(); }
  const std::filesystem::path& File() const { return file_; }

  // Every whole record in the file, in order; a line torn by a crash mid-write is skipped.
  std::vector<MatchSettlement> Read() const;

  struct Replayed {
    std::size_t applied = 0;        // paid now
    std::size_t alreadyClosed = 0;  // the store had it (settled before the crash, or voided)
    std::size_t refused = 0;        // unknown match or winner: nothing the store can do
    // Wins whose match was voided before the record came back (by a cluster's survivors, once
    // this node's lease ran out): "winner match" each, for the operator to make good.
    std::vector<std::string> voidedFirst;
  };
  // Applies every record to the store, then removes the file. A store that fails throws (a
  // StoreError) and leaves the file whole for the next start.
  Replayed Replay(Store& store);

 private:
  std::filesystem::path file_;
  std::set<std::string> pending_;
};

}  // namespace server
