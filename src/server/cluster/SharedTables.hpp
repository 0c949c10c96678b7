#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/cluster/RedisReply.hpp"
#include "server/match/TableBook.hpp"

namespace server {

class ClusterNode;

// The private tables' codes of a whole cluster, in Redis: a code opened on one node is taken
// through any other. Each code is one hash that a Lua script stores, takes or ends, so a code is
// given out once and taken once however many nodes try it at the same moment. An ended code
// keeps a marker saying how it ended for as long as it could have lived (a later try is told why,
// and the code is not given out again meanwhile). Each node lists the codes it opened, so the
// node that clears up after a dead node ends them ("cancelled"), as its waiting tickets go; until
// then a try of such a code finds its node's lease gone and ends it the same way.
//
// As in the rooms, the node whose player arrives second (the joiner's) pairs the two and
// referees; the creator's node learns of it through the "seat" message (RemoteSeat).
//
// A call whose reply does not come (Redis slower than the command deadline, a dropped connection)
// may still have run there, so it is sent again, up to kAttempts times: each call carries an id
// of its own that its script leaves in the hash, and a repeat finds its own work and answers as
// the first would have (a friend seated at a code the first try took, not "failed" and the code
// lost). Only once every attempt went unanswered is the call's answer a failure.
//
// Not the rules of a table, nor its expiry: the creator's node ends it at its time (its
// PrivateTables' clock), so the simulated clock of a test runs it too. The key's own life in Redis
// is only a backstop for a code nobody ended.
class SharedTables final : public TableBook {
 public:
  // Called before a match with the creator of another node starts here.
  using RemoteSeat = std::function<void(const MatchPlayer& creator, const std::string& nodeId, const std::string& code)>;

  SharedTables(ClusterNode& node, std::chrono::milliseconds life);
  ~SharedTables() override;

  void OnRemoteSeat(RemoteSeat seat) { remoteSeat_ = std::move(seat); }

  void Put(const std::string& code, const MatchPlayer& creator, std::int64_t bet,
           std::function<void(Stored)> done) override;
  void Take(const std::string& code, const MatchPlayer& joiner, std::function<void(Taken)> done) override;
  void End(const std::string& code, const UserId& creator, const std::string& why,
           std::function<void(bool ended)> done) override;

  // Ends every code a dead node had open.
  void Purge(const std::string& nodeId);

  static std::string TableKey(const std::string& code);
  static std::string NodeTablesKey(const std::string& nodeId);

  static constexpr int kAttempts = 3;

 private:
  // Sends a script, again while unanswered; `done` runs once, only while this exists.
  void Ask(std::vector<std::string> args, std::function<void(RedisReply)> done);

  ClusterNode& node_;
  std::chrono::milliseconds life_;
  RemoteSeat remoteSeat_;
  // Call ids: this life's prefix and a count.
  std::string opPrefix_;
  std::uint64_t ops_ = 0;
  std::shared_ptr<SharedTables*> self_;
};

}  // namespace server
