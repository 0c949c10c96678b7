#include "server/core/GuardedRun.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

namespace server::test {
namespace {

// The game thread's last net: a handler that throws is logged and dropped, and every handler
// queued behind it still runs, in order.
TEST(GuardedRun, AThrowingHandlerCostsOnlyItself) {
  boost::asio::io_context io;
  std::vector<std::string> errors;
  ServerLog log([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  std::vector<int> ran;
  // What a careless reader of an outside answer does: {"valid": "true"} read as a bool.
  boost::asio::post(io, [] { (void)nlohmann::json::parse(R"({"valid":"true"})").at("valid").get<bool>(); });
  boost::asio::post(io, [&] { ran.push_back(1); });
  boost::asio::post(io, [] { throw 7; });
  boost::asio::post(io, [&] { ran.push_back(2); });
  EXPECT_EQ(RunGuarded(io, log), 2u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  // The second is folded into the first's interval.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("nlohmann::"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("type_error.302"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace server::test
