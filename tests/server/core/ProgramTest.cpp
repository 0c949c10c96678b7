// The sos-server program itself: its flags, a bad config, the start line, the admin command's
// token, and a clean stop on SIGTERM.

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ChildProcess.hpp"
#include "support/TempDir.hpp"

namespace server {
namespace {

using namespace std::chrono_literals;

struct ProgramTest : ::testing::Test {

  // Runs to the end; the exit code and everything it printed on standard output.
  std::pair<std::optional<int>, std::string> Run(std::vector<std::string> args) {
    args.insert(args.begin(), SOS_SERVER_BIN);
    sos::test::ChildProcess child(args, sos::test::ChildProcess::Stderr::kDiscarded);
    std::string out;
    while (auto line = child.ReadLine(10s)) out += *line + "\n";
    return {child.Wait(10s), out};
  }

  sos::test::TempDir temp{"sos-program"};
  std::filesystem::path root = temp.Path();
};

TEST_F(ProgramTest, PrintsTheEffectiveConfig) {
  std::ofstream(root / "c.json") << R"({"turnSeconds": 12, "adSecret": "hidden"})";
  const auto [code, out] = Run({"--config", (root / "c.json").string(), "--port", "4444", "--print-config"});
  EXPECT_EQ(code, 0);
  const auto printed = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(printed.is_object()) << out;
  EXPECT_EQ(printed["turnSeconds"], 12.0);
  EXPECT_EQ(printed["port"], 4444);
  EXPECT_EQ(out.find("hidden"), std::string::npos);
}

TEST_F(ProgramTest, RefusesABadConfigAndBadFlags) {
  std::ofstream(root / "bad.json") << R"({"turnSecond": 12})";
  EXPECT_EQ(Run({"--config", (root / "bad.json").string()}).first, 2);
  EXPECT_EQ(Run({"--config", (root / "missing.json").string()}).first, 2);
  EXPECT_EQ(Run({"--port", "x"}).first, 2);
  EXPECT_EQ(Run({"--help"}).first, 0);
}

TEST_F(ProgramTest, StartsOnFreePortsAndStopsCleanly) {
  sos::test::ChildProcess server({SOS_SERVER_BIN, "--port", "0", "--admin-port", "0", "--data", (root / "data").string()},
                                 sos::test::ChildProcess::Stderr::kDiscarded);
  const auto listening = server.ReadLine(20s);
  ASSERT_TRUE(listening);
  EXPECT_TRUE(listening->starts_with("listening on 127.0.0.1:")) << *listening;
  const auto admin = server.ReadLine(5s);
  ASSERT_TRUE(admin);
  const std::string adminPort = admin->substr(admin->rfind(':') + 1);

  struct stat info {};
  ASSERT_EQ(stat((root / "data" / "admin.token").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The admin command reads the token from the data folder; a wrong one is refused.
  EXPECT_EQ(Run({"admin", "--data", (root / "data").string(), "--admin-port", adminPort, "check"}).first, 0);
  // Without --admin-port it finds the port the server wrote into its data folder.
  EXPECT_EQ(Run({"admin", "--data", (root / "data").string(), "check"}).first, 0);
  std::filesystem::create_directories(root / "other");
  std::ofstream(root / "other" / "admin.token") << "not-the-token\n";
  EXPECT_EQ(Run({"admin", "--data", (root / "other").string(), "--admin-port", adminPort, "check"}).first, 1);
  EXPECT_EQ(Run({"admin", "--data", (root / "nowhere").string(), "--admin-port", adminPort, "check"}).first, 3);

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), 0);
}

}  // namespace
}  // namespace server
