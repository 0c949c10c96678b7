// The sio-echo program as the benchmark and the game's developers use it.

#include <gtest/gtest.h>

#include "HttpProbe.hpp"
#include "LineReader.hpp"
#include "ServerHarness.hpp"
#include "support/ChildProcess.hpp"

namespace sio::test {
namespace {

TEST(ServerEchoProgram, AnswersReqWithItsJsonEchoesOtherEventsAndServesRoot) {
  ServerHarness h;  // only for its io_context and RunUntil
  ChildProcess echo({SOS_SIO_ECHO, "--port", "0"});
  ASSERT_TRUE(echo.Started());
  LineReader out(h.io, echo.TakeStdout());
  ASSERT_TRUE(h.RunUntil([&] { return !out.Lines().empty() || out.Ended(); }));
  ASSERT_FALSE(out.Lines().empty());
  const std::string first = out.Lines()[0];
  ASSERT_EQ(first.rfind("listening on ", 0), 0u) << first;
  const auto port = static_cast<std::uint16_t>(std::stoi(first.substr(13)));
  ASSERT_NE(port, 0);

  NodePeer peer(h.io, port);
  peer.Emit("req", {R"({"en":"SPR","data":{"z":1,"a":[true]}})"});
  peer.Emit("req", {"not json"});
  peer.Emit("req", {1});
  peer.Emit("other", {1, {{"x", "ü"}}});
  ASSERT_TRUE(h.RunUntil([&] { return peer.Count("event") >= 2 || peer.Find("disconnect"); }));
  std::vector<std::string> events;
  for (const auto& line : peer.Lines())
    if (line.find(R"("ev":"event")") != std::string::npos) events.push_back(line);
  // Invalid requests produce nothing: the echo of "other" comes right after the one "res".
  EXPECT_EQ(events, (std::vector<std::string>{R"({"ev":"event","name":"res","args":[{"en":"SPR","data":{"z":1,"a":[true]}}]})",
                                              R"({"ev":"event","name":"other","args":[1,{"x":"ü"}]})"}));

  HttpProbe root(h.io, port, HttpProbe::Get("/"));
  ASSERT_TRUE(h.RunUntil([&] { return root.Done(); }));
  EXPECT_EQ(root.Response().result_int(), 200u);
  EXPECT_EQ(root.Response().body(), "true");
}

}  // namespace
}  // namespace sio::test
