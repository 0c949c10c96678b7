/*
 * Checks that the version policy and the maintenance window outlive a server through a file. One
 * node saves on each policy change, then a fresh node restores from the same file with a later
 * time passed in. The window is kept as absolute start and end times, so the time left is worked
 * out from that argument; no test here waits or advances a timer.
 */
#include "server/core/PolicyFile.hpp"

#include <fstream>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "FakeServices.hpp"
#include "server/match/SimulatedTimers.hpp"
#include "support/TempDir.hpp"

namespace server {
namespace {

using namespace std::chrono_literals;

struct PolicyFileTest : ::testing::Test {
  PolicyFileTest() {
    file = root / "policy.json";
  }

  // One run of the server with timers and accounts of its own, so two nodes share only the file,
  // the io context and the log. The game takes references to its neighbours, so it must stay
  // declared after them.
  struct Node {
    explicit Node(boost::asio::io_context& io, const ServerLog& log) : accounts(io), game(io, timers, {}, accounts, log) {}
    SimulatedTimers timers;
    test::FakeAccounts accounts;
    GameServer game;
  };

  boost::asio::io_context io;
  std::vector<std::string> lines;
  ServerLog log{[this](LogLevel, std::string_view line) { lines.emplace_back(line); }};
  sos::test::TempDir temp{"sos-policy"};
  std::filesystem::path root = temp.Path();
  std::filesystem::path file;
  const VersionSettings configured;
  // A fixed time in whole seconds keeps the results independent of the real clock and loses
  // nothing when converted to seconds.
  const std::chrono::system_clock::time_point t0 = std::chrono::system_clock::time_point{} + 1'000'000'000s;
};

TEST_F(PolicyFileTest, AWindowAndVersionSurviveARestart) {
  {
    Node before(io, log);
    // Must be registered before the changes below, as it is what writes them to the file.
    before.game.OnPolicyChanged([&] { SavePolicy(file, before.game, configured, t0); });
    before.game.SetVersion({"1.4", "1.2", "https://example.org"});
    before.game.MaintenanceWindow().Schedule(600s, 300s, 60s, MaintenanceTexts{"Upgrade in", "Back in"});
  }
  Node after(io, log);
  RestorePolicy(file, after.game, configured, t0 + 100s, log);
  EXPECT_EQ(after.game.Version().latest, "1.4");
  EXPECT_EQ(after.game.Version().minimum, "1.2");
  const auto window = after.game.MaintenanceWindow().Describe();
  EXPECT_EQ(window["state"], "announced");
  // The start was saved as t0 + 600 s and the end as t0 + 900 s; at t0 + 100 s that leaves 500 and
  // 800.
  EXPECT_EQ(window["startsIn"], 500);
  EXPECT_EQ(window["endsIn"], 800);
  EXPECT_EQ(window["notice"], 60);
  EXPECT_EQ(window["noticeText"], "Upgrade in");
  EXPECT_EQ(window["screenText"], "Back in");

  // A config file whose version policy changed since wins over the saved one.
  Node edited(io, log);
  RestorePolicy(file, edited.game, VersionSettings{"2.0", "1.0", ""}, t0 + 100s, log);
  // Neither the saved "1.4" nor the "2.0" passed here: the node keeps the version it was built
  // with. The window is restored regardless of the version.
  EXPECT_EQ(edited.game.Version().latest, "1.0");
  EXPECT_EQ(edited.game.MaintenanceWindow().Describe()["state"], "announced");

  // Restored in the middle of the window: it runs for what is left of it.
  Node late(io, log);
  RestorePolicy(file, late.game, configured, t0 + 700s, log);
  EXPECT_TRUE(late.game.MaintenanceWindow().Running());
  // 900 - 700 = 200 s left.
  EXPECT_EQ(late.game.MaintenanceWindow().Describe()["endsIn"], 200);
}

TEST_F(PolicyFileTest, AFileWithOneTextGivesItToTheNoticeAndTheScreen) {
  // As written before the notice and the screen had texts of their own.
  const std::int64_t at = std::chrono::duration_cast<std::chrono::seconds>(t0.time_since_epoch()).count();
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is read.
  std::ofstream(file) << nlohmann::ordered_json{{"maintenance", {{"startsAt", at + 60}, {"endsAt", at + 120}, {"notice", 0}, {"text", "Upgrade"}}}}.dump();
  Node after(io, log);
  RestorePolicy(file, after.game, configured, t0, log);
  EXPECT_EQ(after.game.MaintenanceWindow().NoticeRecord()["text"], "Upgrade");
  EXPECT_EQ(after.game.MaintenanceWindow().ScreenRecord()["text"], "Upgrade");
}

TEST_F(PolicyFileTest, AnEndedWindowOrABadFileChangesNothing) {
  {
    Node before(io, log);
    before.game.OnPolicyChanged([&] { SavePolicy(file, before.game, configured, t0); });
    before.game.MaintenanceWindow().Schedule(10s, 10s, 0s, "x");
  }
  Node after(io, log);
  // The window ended at t0 + 20 s, ten seconds before this restore.
  RestorePolicy(file, after.game, configured, t0 + 30s, log);
  EXPECT_EQ(after.game.MaintenanceWindow().Describe()["state"], "none");

  std::ofstream(file) << "{not json";
  RestorePolicy(file, after.game, configured, t0, log);
  EXPECT_EQ(after.game.Version().latest, "1.0");
  EXPECT_FALSE(lines.empty());
  // A missing file must simply return; an exception would fail the test.
  RestorePolicy(root / "missing.json", after.game, configured, t0, log);
}

}  // namespace
}  // namespace server
