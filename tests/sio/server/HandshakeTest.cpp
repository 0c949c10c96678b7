// The Engine.IO and Socket.IO handshakes and the HTTP side of the listening port.

#include <regex>

#include <gtest/gtest.h>

#include "HttpProbe.hpp"
#include "RawClient.hpp"
#include "ServerHarness.hpp"

namespace sio::test {
namespace {

// Three different values, so that a swapped or ignored option shows in the open packet, where
// 1234, 5678 and 4321 are matched literally.
ServerOptions Announced() {
  ServerOptions options;
  options.pingInterval = std::chrono::milliseconds(1234);
  options.pingTimeout = std::chrono::milliseconds(5678);
  options.maxPayload = 4321;
  return options;
}

// Text for failure messages, each entry ending in a newline; no entries give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// Two clients share one server so that their session ids can be compared. The match must cover the
// whole frame, so an added key, a missing one or another order fails the test.
TEST(ServerHandshake, OpenPacketAnnouncesSessionAndLimitsInTheOfficialKeyOrder) {
  ServerHarness h(Announced());
  RawClient a(h.io);
  RawClient b(h.io);
  a.Connect(h.Port());
  b.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return a.Frames().size() >= 1 && b.Frames().size() >= 1; }));

  // The leading 0 is the Engine.IO type for "open"; the only group captures the session id,
  // exactly 20 characters of the URL-safe Base64 alphabet.
  const std::regex open(
      R"re(0\{"sid":"([A-Za-z0-9_-]{20})","upgrades":\[\],"pingInterval":1234,"pingTimeout":5678,"maxPayload":4321\})re");
  std::smatch ma;
  std::smatch mb;
  ASSERT_TRUE(std::regex_match(a.Frames()[0].data, ma, open)) << a.Frames()[0].data;
  ASSERT_TRUE(std::regex_match(b.Frames()[0].data, mb, open)) << b.Frames()[0].data;
  // The matches are iterators into the frames' own text, so they are usable only while those
  // strings stay in place.
  EXPECT_NE(ma[1], mb[1]) << "session ids must not repeat";
}

// A session has two ids: one in the open packet for the connection, one in the CONNECT answer for
// the socket. The application must see the second, and telling the first to a peer as its socket
// id would fail here.
TEST(ServerHandshake, ConnectIsAnsweredWithASocketIdThatIsNotTheSessionId) {
  ServerHarness h;
  RawClient raw(h.io);
  raw.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
  // 4 is an Engine.IO message, 0 a Socket.IO CONNECT; the rest is the auth payload.
  raw.Send(R"(40{"token":"abc","n":[1,2]})");
  // The answer reaching the client and the socket reaching the application are separate events, so
  // both are awaited before Last() is dereferenced.
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 2 && h.Last(); }));

  // Dropping the one type digit leaves plain JSON.
  const std::string sid = nlohmann::json::parse(raw.Frames()[0].data.substr(1)).at("sid");
  const std::regex connect(R"re(40\{"sid":"([A-Za-z0-9_-]{20})"\})re");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(raw.Frames()[1].data, match, connect)) << raw.Frames()[1].data;
  EXPECT_NE(match[1], sid);
  EXPECT_EQ(h.Last()->id, match[1]);
  // Compared as text, so key order counts too: "token" comes before "n" only if the client's order
  // is kept rather than sorted.
  EXPECT_EQ(h.Last()->auth.dump(), R"({"token":"abc","n":[1,2]})");
  EXPECT_EQ(h.server->SocketCount(), 1u);
}

// The same two ids as above, this time as the official client reports them. Find() follows
// ConnectNode() with no wait between, so the outcome of the connection has to be known when
// ConnectNode() returns.
TEST(ServerHandshake, OfficialClientSeesTheIdOurApplicationSaw) {
  ServerHarness h;
  auto peer = h.ConnectNode({{"auth", {{"player", "ana"}}}});
  const auto* connect = peer->Find("connect");
  ASSERT_TRUE(connect) << Joined(peer->Lines());
  ASSERT_TRUE(h.Last());
  EXPECT_EQ(connect->at("id"), h.Last()->id);
  EXPECT_NE(connect->at("engineId"), connect->at("id"));
  EXPECT_EQ(h.Last()->auth.dump(), R"({"player":"ana"})");
}

// A refusal concerns the namespace, not the session: the same connection is refused /admin and
// then joins the root namespace.
TEST(ServerHandshake, OtherNamespacesAreRefusedAndTheConnectionStaysUsable) {
  ServerHarness h;
  RawClient raw(h.io);
  raw.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
  // The comma ends the namespace name; a CONNECT without a name, as below, means the root.
  raw.Send("40/admin,");
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 2; }));
  EXPECT_EQ(raw.Frames()[1].data, R"(44/admin,{"message":"Invalid namespace"})");
  raw.Send("40");
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 3; }));
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the id
  // itself open.
  EXPECT_EQ(raw.Frames()[2].data.rfind("40{\"sid\":", 0), 0u) << raw.Frames()[2].data;
  EXPECT_FALSE(raw.Closed());
}

TEST(ServerHandshake, OfficialClientGetsInvalidNamespaceAsConnectError) {
  ServerHarness h;
  auto peer = h.ConnectNode({{"nsp", "/admin"}});
  const auto* error = peer->Find("connect_error");
  ASSERT_TRUE(error) << Joined(peer->Lines());
  EXPECT_EQ(error->at("message"), "Invalid namespace");
  EXPECT_TRUE(h.sockets.empty());
}

// The client completes the WebSocket handshake but never sends a CONNECT, so only the timeout can
// end the session.
TEST(ServerHandshake, SessionThatJoinsNoNamespaceIsClosedAtTheConnectTimeout) {
  ServerOptions options;
  options.connectTimeout = std::chrono::milliseconds(300);
  ServerHarness h(options);
  RawClient raw(h.io);
  raw.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return raw.Open(); }));
  const auto opened = std::chrono::steady_clock::now();
  ASSERT_TRUE(h.RunUntil([&] { return raw.Closed(); }, std::chrono::milliseconds(5000)));
  // The clock starts when the client notices that it is open, which may be after the server's
  // timer began; 50 ms of the 300 are allowed for that.
  EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(250));
  EXPECT_TRUE(h.sockets.empty());
}

// The request is raw text rather than a path, so a case can choose its own method and headers.
struct HttpCase {
  const char* name;
  std::string request;
  unsigned status;
  std::string body;
};

// The table also pins which refusal wins when several apply: an upgrade asking for polling gets
// code 0 for its transport, and a POST without upgrade headers gets code 2 for its method, not the
// code 3 a GET gets. Paths outside /socket.io/ reach the application's handler.
TEST(ServerHandshake, HttpRequestsGetTheHandlerOrTheOfficialRefusals) {
  const std::vector<HttpCase> cases = {
      {"root goes to the application", HttpProbe::Get("/"), 200, "true"},
      {"unknown path goes to the application", HttpProbe::Get("/nothing?x=1"), 404, "Not Found"},
      {"polling is not offered", HttpProbe::Get("/socket.io/?EIO=4&transport=polling"), 400,
       R"({"code":0,"message":"Transport unknown"})"},
      {"no transport", HttpProbe::Get("/socket.io/?EIO=4"), 400, R"({"code":0,"message":"Transport unknown"})"},
      {"upgrade asking for polling", HttpProbe::Get("/socket.io/?EIO=4&transport=polling", true), 400,
       R"({"code":0,"message":"Transport unknown"})"},
      {"upgrade with EIO 3", HttpProbe::Get("/socket.io/?EIO=3&transport=websocket", true), 400,
       R"({"code":5,"message":"Unsupported protocol version"})"},
      {"upgrade without EIO", HttpProbe::Get("/socket.io/?transport=websocket", true), 400,
       R"({"code":5,"message":"Unsupported protocol version"})"},
      {"upgrade joining a session", HttpProbe::Get("/socket.io/?EIO=4&transport=websocket&sid=abc", true), 400,
       R"({"code":1,"message":"Session ID unknown"})"},
      {"websocket transport without upgrade", HttpProbe::Get("/socket.io/?EIO=4&transport=websocket"), 400,
       R"({"code":3,"message":"Bad request"})"},
      {"handshake by POST", "POST /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
       400, R"({"code":2,"message":"Bad handshake method"})"},
  };
  // One server takes all cases in turn, each on a new connection, so a refusal that upset the
  // server would show in the next case.
  ServerHarness h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpProbe probe(h.io, h.Port(), c.request);
    ASSERT_TRUE(h.RunUntil([&] { return probe.Done(); }));
    // Status and body mean something only after a complete exchange, hence the assertion before
    // they are read.
    ASSERT_FALSE(probe.Failed());
    EXPECT_EQ(probe.Response().result_int(), c.status);
    EXPECT_EQ(probe.Response().body(), c.body);
  }
}

// Two kinds of bad input are open at once: a line that is no HTTP request, and a well-formed
// request whose one header holds 65536 bytes. A normal request afterwards shows that the listener
// still serves.
TEST(ServerHandshake, MalformedHttpDropsOnlyThatConnection) {
  ServerHarness h;
  HttpProbe garbage(h.io, h.Port(), "NOT HTTP AT ALL\r\n\r\n");
  HttpProbe huge(h.io, h.Port(), "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n");
  ASSERT_TRUE(h.RunUntil([&] { return garbage.Done() && huge.Done(); }));
  // Failed() here means that the connection ended without a full response to parse.
  EXPECT_TRUE(garbage.Failed());
  EXPECT_TRUE(huge.Failed());
  HttpProbe fine(h.io, h.Port(), HttpProbe::Get("/"));
  ASSERT_TRUE(h.RunUntil([&] { return fine.Done(); }));
  EXPECT_EQ(fine.Response().body(), "true");
}

TEST(ServerHandshake, UnfinishedHttpRequestIsDroppedAtTheHttpDeadline) {
  ServerOptions options;
  options.httpTimeout = std::chrono::milliseconds(300);
  ServerHarness h(options);
  const auto start = std::chrono::steady_clock::now();
  HttpProbe trickle(h.io, h.Port(), "GET / HTTP/1.1\r\nHost: x\r\n");  // never finishes its headers
  // The 5 s limit is shorter than the 20 s the probe allows itself, so the probe's own expiry
  // cannot pass for the server's deadline.
  ASSERT_TRUE(h.RunUntil([&] { return trickle.Done(); }, std::chrono::milliseconds(5000)));
  EXPECT_TRUE(trickle.Failed());
  // 50 ms below the configured 300, as tolerance for timing.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

// The log callback holds a reference to the vector, which is therefore declared before the harness
// and destroyed after it.
TEST(ServerHandshake, ThrowingHttpHandlerAnswers500AndTheServerGoesOn) {
  ServerOptions options;
  std::vector<std::string> logged;
  options.log = [&](const std::string& line) { logged.push_back(line); };
  ServerHarness h(options);
  h.server->OnHttp([](const Server::Request& request) -> Server::Response {
    if (request.path == "/boom") throw std::runtime_error("boom");
    return {200, "text/plain", std::string(request.Header("X-Echo"))};
  });
  HttpProbe boom(h.io, h.Port(), HttpProbe::Get("/boom"));
  // The header is sent in lower case while the handler asks for "X-Echo", so the answer "hi" also
  // proves that the lookup ignores case.
  HttpProbe echo(h.io, h.Port(), "GET /e HTTP/1.1\r\nHost: x\r\nx-echo: hi\r\n\r\n");
  ASSERT_TRUE(h.RunUntil([&] { return boom.Done() && echo.Done(); }));
  EXPECT_EQ(boom.Response().result_int(), 500u);
  EXPECT_EQ(echo.Response().body(), "hi");
  // Exactly one line: the failure is logged once and the successful request not at all.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace sio::test
