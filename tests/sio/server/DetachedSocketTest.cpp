/*
 * Drives a ServerSocket with no server or network behind it. Deliver() plays an incoming event
 * into the handlers, and whatever the socket emits comes out at the callback passed to the
 * constructor. Everything takes effect within the call, so the checks follow directly without
 * running an event loop. One test follows events through, the other ends the socket and expects
 * silence afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sio/server/DetachedSocket.hpp"
#include "sio/server/DisconnectReason.hpp"

namespace {

using Json = nlohmann::ordered_json;

struct Sent {
  std::string event;
  sio::ServerSocket::Args args;
};

TEST(DetachedSocketTest, DeliversToTheHandlersAndHandsEmitsToTheSink) {
  std::vector<Sent> sent;
  sio::DetachedSocket detached("s1", [&](std::string_view event, const sio::ServerSocket::Args& args) {
    sent.push_back({std::string(event), args});
  });
  std::vector<std::string> logged;
  detached.OnLog([&](const std::string& line) { logged.push_back(line); });
  sio::ServerSocket& socket = detached.Socket();
  std::vector<std::string> seen;
  socket.OnAny([&](const std::string& event, const sio::ServerSocket::Args&) { seen.push_back("any:" + event); });
  socket.On("req", [&](const sio::ServerSocket::Args& args) {
    seen.push_back("req");
    socket.Emit("res", {Json{{"echo", args.at(0)}}});
    socket.Emit("disconnect", {Json(1)});  // reserved: never sent
  });
  detached.Deliver("req", {Json("x")});
  detached.Deliver("other", {});
  // The argument is the number 5, so get<std::string>() throws out of the handler.
  socket.On("bad", [](const sio::ServerSocket::Args& args) { (void)args.at(0).get<std::string>(); });
  detached.Deliver("bad", {Json(5)});

  // OnAny runs before the named handler and also sees "other", which has no handler. "any:bad" is
  // there because it was recorded before the handler threw.
  EXPECT_EQ(seen, (std::vector<std::string>{"any:req", "req", "any:other", "any:bad"}));
  // The reserved emit and the throwing handler reach the log; the socket stays up.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].find("reserved event name 'disconnect'"), std::string::npos) << logged[0];
  EXPECT_NE(logged[1].find("handler of 'bad' threw"), std::string::npos) << logged[1];
  EXPECT_TRUE(socket.Connected());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "res");
  EXPECT_EQ(sent[0].args, (sio::ServerSocket::Args{Json{{"echo", "x"}}}));
  EXPECT_EQ(socket.Id(), "s1");
  EXPECT_EQ(socket.Ref().Id(), "s1");
}

TEST(DetachedSocketTest, EndsOnceWhoeverEndsItAndIgnoresLaterEvents) {
  struct Case {
    bool serverSide;
    std::string reason;
  };
  for (const Case& c : {Case{true, sio::reason::kServerDisconnect}, Case{false, sio::reason::kTransportClose}}) {
    int sent = 0;
    sio::DetachedSocket detached("s2", [&](std::string_view, const sio::ServerSocket::Args&) { ++sent; });
    sio::ServerSocket& socket = detached.Socket();
    std::vector<std::string> reasons;
    int events = 0;
    socket.OnAny([&](const std::string&, const sio::ServerSocket::Args&) { ++events; });
    socket.OnDisconnect([&](const std::string& reason) { reasons.push_back(reason); });
    // The handle is taken while the socket is up and used again after the end, when its Emit must
    // reach nobody.
    const sio::SocketRef ref = socket.Ref();
    if (c.serverSide) {
      ref.Disconnect();
    } else {
      detached.End(c.reason);
    }
    // A second ending with a different reason: `reasons` must still hold just the first one.
    detached.End(sio::reason::kTransportError);
    detached.Deliver("req", {Json("late")});
    ref.Emit("res", {Json(1)});

    EXPECT_EQ(reasons, std::vector<std::string>{c.reason});
    EXPECT_FALSE(socket.Connected());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(sent, 0);
  }
}

}  // namespace
