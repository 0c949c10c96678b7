// The sos-server program on PostgreSQL: --store selects the database, the start is logged with the
// URL's password masked, and `sos-server admin check` audits the PostgreSQL ledger (a tampered
// balance fails it).

#include <gtest/gtest.h>

#include <csignal>

#include "StoreFixture.hpp"
#include "support/ChildProcess.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;

class PostgresServerTest : public StoreFixture {
 protected:
  PostgresServerTest() : StoreFixture(Backend::Postgres) {}

  // Runs to the end; the exit code and what it printed on standard output.
  static std::pair<std::optional<int>, std::string> Run(std::vector<std::string> args) {
    args.insert(args.begin(), SOS_SERVER_BIN);
    sos::test::ChildProcess child(args, sos::test::ChildProcess::Stderr::kDiscarded);
    std::string out;
    while (auto line = child.ReadLine(10s)) out += *line + "\n";
    return {child.Wait(10s), out};
  }
};

TEST_F(PostgresServerTest, TheServerRunsOnTheDatabaseTheStoreFlagNamesAndItsLedgerIsAudited) {
  const User ann = Guest("dev-ann");
  store_.reset();
  // Trust authentication ignores the password: it is here to be kept out of the log.
  const std::string url = "postgresql://postgres:sekrit-pw@127.0.0.1:" +
                          std::to_string(sos::test::SharedPostgres().Port()) + "/" + database_;
  const std::string data = (folder_ / "data").string();
  // The log (standard error) joins standard output, so the test reads both in order.
  sos::test::ChildProcess server({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", SOS_SERVER_BIN, "--port", "0",
                                  "--admin-port", "0", "--data", data, "--store", url});
  std::string log;
  std::string adminPort;
  while (auto line = server.ReadLine(20s)) {
    log += *line + "\n";
    if (line->starts_with("admin on 127.0.0.1:")) {
      adminPort = line->substr(line->rfind(':') + 1);
      break;
    }
  }
  ASSERT_FALSE(adminPort.empty()) << log;
  EXPECT_EQ(log.find("sekrit-pw"), std::string::npos) << log;
  EXPECT_NE(log.find("store: PostgreSQL postgresql://postgres:***@127.0.0.1:"), std::string::npos) << log;

  const auto [code, out] = Run({"admin", "--data", data, "--admin-port", adminPort, "check"});
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("\"ok\":true"), std::string::npos) << out;
  // The server made its robots in this database, not in a file of the data folder.
  EXPECT_GT(RawInt("SELECT COUNT(*) FROM users WHERE kind = 1"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "data" / "sos.db"));

  RawInt("UPDATE users SET coins = coins + 7 WHERE id = " + std::to_string(ann.id));
  const auto [badCode, badOut] = Run({"admin", "--data", data, "--admin-port", adminPort, "check"});
  EXPECT_EQ(badCode, 1) << badOut;
  EXPECT_NE(badOut.find("\"ok\":false"), std::string::npos) << badOut;

  server.Signal(SIGTERM);
  while (auto line = server.ReadLine(10s)) log += *line + "\n";
  EXPECT_EQ(server.Wait(10s), 0) << log;
  EXPECT_EQ(log.find("sekrit-pw"), std::string::npos) << log;
}

}  // namespace
}  // namespace server::test
