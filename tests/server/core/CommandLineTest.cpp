/*
 * Tests how ParseCommandLine turns an argument list into either a parsed command line or an error
 * with a message. The two forms, serving and admin, accept different flags, and parsing in the
 * admin form stops at the command word.
 */
#include "server/core/CommandLine.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(CommandLine, NoFlagsServesWithDefaults) {
  const auto line = ParseCommandLine({});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->mode, CommandLine::Mode::Serve);
  // An absent port stays unset, which is distinct from an explicit 0.
  EXPECT_FALSE(line->port);
  EXPECT_TRUE(line->dataFolder.empty());
}

TEST(CommandLine, ReadsServeAndAdminForms) {
  auto serve = ParseCommandLine({"--port", "0", "--data", "/d", "--config", "c.json", "--admin-port", "4001",
                                 "--trust-social", "--print-config"});
  ASSERT_TRUE(serve) << serve.error().message;
  // An empty optional does not equal 0, so this also shows that the flag was read.
  EXPECT_EQ(serve->port, 0);
  EXPECT_EQ(serve->adminPort, 4001);
  EXPECT_EQ(serve->dataFolder, "/d");
  EXPECT_EQ(serve->configFile, "c.json");
  EXPECT_TRUE(serve->trustSocial);
  EXPECT_TRUE(serve->printConfig);

  auto admin = ParseCommandLine({"admin", "--data", "/d", "--admin-port", "4001", "grant", "7", "100", "--note"});
  ASSERT_TRUE(admin) << admin.error().message;
  EXPECT_EQ(admin->mode, CommandLine::Mode::Admin);
  // Everything from the command on is its own, flags included.
  EXPECT_EQ(admin->adminArgs, (std::vector<std::string>{"grant", "7", "100", "--note"}));
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  // In order: a missing value, a port one above 65535, trailing text after a number, an unknown
  // flag, admin without a command, and two serving flags used in the admin form.
  const std::vector<std::vector<std::string>> cases{
      {"--port"}, {"--port", "65536"}, {"--port", "12x"}, {"--bogus"}, {"admin"}, {"admin", "--port", "1", "check"},
      {"admin", "--trust-social", "check"},
  };
  for (const auto& args : cases) {
    const auto line = ParseCommandLine(args);
    ASSERT_FALSE(line) << args.front();
    EXPECT_FALSE(line.error().message.empty());
  }
}

// ---- store ----
TEST(CommandLine, StoreTakesAPostgresUrlOnlyWhenServing) {
  const auto line = ParseCommandLine({"--store", "postgresql://sos@127.0.0.1/sos"});
  ASSERT_TRUE(line) << line.error().message;
  EXPECT_EQ(line->store, "postgresql://sos@127.0.0.1/sos");
  EXPECT_TRUE(ParseCommandLine({})->store.empty());
  // A file name and an empty text are no URL, and the last case has a proper URL but in the admin
  // form.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--store"}, {"--store", "sos.db"}, {"--store", ""}, {"admin", "--store", "postgres://h/d", "check"}}) {
    EXPECT_FALSE(ParseCommandLine(bad)) << bad.size();
  }
}
// ---- end store ----

}  // namespace
}  // namespace server
