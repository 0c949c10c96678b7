/*
 * Tests the HTTP client against a local server that shares its io_context, so client and server
 * take turns on the test's own thread and nothing moves unless the context is run. A request is
 * started with Get or GetAsync, RunUntil pumps handlers until the result is stored, and the
 * outcome is then compared. Plain requests, URL parsing, cancelling and awaiting from a coroutine
 * come first; the https cases repeat the pattern with a certificate made for the suite.
 */
#include "platform/http/HttpClient.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include "TestServer.hpp"
#include "platform/http/Url.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/routine/Scheduler.hpp"
#include "support/TlsCertificate.hpp"

namespace http::test {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

constexpr auto kTimeout = 10s;  // requests that should succeed: generous for a loaded machine
constexpr auto kWait = 20s;

// Runs the io_context until `done` holds or the deadline passes.
bool RunUntil(asio::io_context& io, const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait) {
  // The steady clock keeps the deadline unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // An io_context that ran out of work stays stopped, and later run calls return at once until
    // it is restarted.
    io.restart();
    // Waits at most 10 ms for one handler, so the condition and the deadline are checked again
    // even when no handler runs. With no work left the call returns at once, and the yield gives
    // other threads a turn.
    if (io.run_one_for(10ms) == 0 && io.stopped()) std::this_thread::yield();
  }
  return true;
}

class HttpGet : public ::testing::Test {
 protected:
  // Starts a request and pumps the context until its completion is stored. The first check
  // enforces that Get never calls back before it returns, which callers rely on when they set up
  // state after the call. Without a completion a default Response is returned, so the failure is
  // reported and the test goes on without reading an empty optional.
  Response Fetch(const std::string& url, std::chrono::milliseconds timeout = kTimeout, GetOptions options = {}) {
    std::optional<Response> result;
    Get(io_, url, timeout, [&](Response r) { result = std::move(r); }, std::move(options));
    EXPECT_FALSE(result) << "completed from inside Get";
    EXPECT_TRUE(RunUntil(io_, [&] { return result.has_value(); })) << "no completion for " << url;
    return result.value_or(Response{});
  }

  // Declared before the server, which takes a reference to it on construction and must be
  // destroyed first.
  asio::io_context io_;
  TestServer server_{io_};
};

TEST_F(HttpGet, SuccessCarriesStatusAndBody) {
  Response r = Fetch(server_.Url("/ok"));
  EXPECT_EQ(r.outcome, Outcome::Success) << r.error;
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.status, 200);
  // The last two bytes are the UTF-8 form of one accented letter, so the body has to arrive byte
  // for byte.
  EXPECT_EQ(r.body, "hello \xc3\xa9");
}

TEST_F(HttpGet, ErrorStatusCarriesTheBody) {
  Response r = Fetch(server_.Url("/missing?x=1"));
  EXPECT_EQ(r.outcome, Outcome::HttpStatus);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "not here");
}

TEST_F(HttpGet, RedirectIsReportedNotFollowed) {
  Response r = Fetch(server_.Url("/moved"));
  EXPECT_EQ(r.outcome, Outcome::Success);
  EXPECT_EQ(r.status, 302);
  // The server answers one request per connection, so following the redirect would have needed a
  // second accept.
  EXPECT_EQ(server_.Accepted(), 1);
}

TEST_F(HttpGet, SilentServerTimesOutWithinTheDeadline) {
  const auto start = std::chrono::steady_clock::now();
  Response r = Fetch(server_.Url("/silent"), 300ms);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.outcome, Outcome::Timeout) << r.error;
  // The lower bound leaves 10 ms of slack under the 300 ms timeout. The upper bound lies below
  // both the default request timeout of 10 s and RunUntil's 20 s, so neither of those can have
  // ended the request.
  EXPECT_GE(took, 290ms);
  EXPECT_LT(took, 5s);
}

TEST_F(HttpGet, BodyOverTheLimitIsANetworkError) {
  GetOptions options;
  // The body is 64 * 1024 = 65536 bytes, well over this limit; the second fetch shows that the
  // default limit lets the same body through.
  options.maxBody = 1000;
  Response r = Fetch(server_.Url("/big"), kTimeout, options);
  EXPECT_EQ(r.outcome, Outcome::NetworkError) << r.status;
  EXPECT_NE(r.error.find("read"), std::string::npos) << r.error;
  EXPECT_EQ(Fetch(server_.Url("/big")).body.size(), 64u * 1024u);
}

TEST(HttpGetNoServer, RefusedConnectionIsANetworkError) {
  asio::io_context io;
  std::uint16_t port = 0;
  {
    // Port 0 makes the system pick a free port. The acceptor is closed at the end of the block, so
    // a connection to that port is refused.
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    port = probe.local_endpoint().port();
  }  // closed again: nothing listens there now
  std::optional<Response> result;
  Get(io, "http://127.0.0.1:" + std::to_string(port) + "/", kTimeout, [&](Response r) { result = std::move(r); });
  ASSERT_TRUE(RunUntil(io, [&] { return result.has_value(); }));
  EXPECT_EQ(result->outcome, Outcome::NetworkError);
  EXPECT_NE(result->error.find("connect"), std::string::npos) << result->error;
}

TEST(HttpGetBadUrl, IsANetworkErrorReportedFromTheIoContext) {
  // Covers an empty text, a scheme other than http, a missing host, ports 0 and 70000 outside 1 to
  // 65535, a space in the host and user information. Even these failures must not be reported from
  // inside Get: the result is still empty after the call and arrives through io.run().
  for (const char* url : {"", "ftp://x/", "http://", "http://h:0/", "http://h:70000/", "http://a b/", "http://u@h/"}) {
    asio::io_context io;
    std::optional<Response> result;
    Get(io, url, kTimeout, [&](Response r) { result = std::move(r); });
    EXPECT_FALSE(result) << url;
    io.run();
    ASSERT_TRUE(result) << url;
    EXPECT_EQ(result->outcome, Outcome::NetworkError) << url;
  }
}

TEST(HttpUrl, SplitsHostPortAndTarget) {
  struct Case {
    const char* text;
    bool tls;
    const char* host;
    const char* port;
    const char* target;
    const char* hostHeader;
  };
  // The cases fix these rules: the port defaults to 80 or 443 and then stays out of the host
  // header, the fragment is dropped, a query without a path gets a leading slash, and an IPv6
  // address loses its brackets as host but keeps them in the header.
  for (const Case& c : {Case{"http://h", false, "h", "80", "/", "h"},
                        Case{"https://h.example/a/b?x=1&y=%20#frag", true, "h.example", "443", "/a/b?x=1&y=%20", "h.example"},
                        Case{"http://h:8080?q", false, "h", "8080", "/?q", "h:8080"},
                        Case{"https://[::1]:8443/", true, "::1", "8443", "/", "[::1]:8443"}}) {
    auto url = ParseUrl(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->tls, c.tls) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->target, c.target) << c.text;
    EXPECT_EQ(url->HostHeader(), c.hostHeader) << c.text;
  }
  // A line break in the target would end the request line early and add a header of its own, so it
  // is refused like a port above 65535 or an unclosed bracket.
  for (const char* text : {"http://h/a\r\nX: y", "http://h:99999/", "http://[::1/"}) EXPECT_FALSE(ParseUrl(text)) << text;
}

TEST_F(HttpGet, CancelledRequestNeverCompletes) {
  bool called = false;
  Request request = Get(io_, server_.Url("/silent"), kTimeout, [&](Response) { called = true; });
  // Waiting for the accept means the cancel hits a request that has already reached the server,
  // not one that has yet to connect.
  RunUntil(io_, [&] { return server_.Accepted() == 1; });
  request.Cancel();
  io_.restart();
  io_.run_for(100ms);  // gives a wrongly surviving completion its chance to run
  EXPECT_FALSE(called);
}

// A timed routine of the game awaiting the response, resumed by the scheduler frame by frame.
engine::Routine AwaitGet(asio::io_context& io, std::string url, std::optional<Response>* out) {
  // The url is a by-value parameter, so it is kept in the coroutine frame across the suspension.
  // The context and the output are only referred to and must outlive the routine.
  Response r = co_await GetAsync(io, url, kTimeout);
  *out = std::move(r);
}

TEST_F(HttpGet, AwaitedPendingIsDeliveredToATimedRoutine) {
  engine::Clock clock;
  engine::Scheduler scheduler(clock);
  std::optional<Response> result;
  auto routine = scheduler.Start(AwaitGet(io_, server_.Url("/ok"), &result));
  routine->Resume();  // as a behaviour starting it does: runs up to the co_await
  EXPECT_FALSE(result);
  // The condition itself plays one frame: RunUntil calls it before each handler it runs, so
  // network work and frames alternate. A response that has arrived is picked up by the routine in
  // the next RunRoutinePhase.
  ASSERT_TRUE(RunUntil(io_, [&] {
    clock.BeginFrame(engine::Clock::FromSeconds(1.0 / 60));
    scheduler.RunRoutinePhase();
    return result.has_value();
  }));
  EXPECT_EQ(result->outcome, Outcome::Success);
  EXPECT_EQ(result->body, "hello \xc3\xa9");
  EXPECT_TRUE(routine->Done());
}

TEST_F(HttpGet, CompletionAfterThePendingIsDroppedIsHarmless) {
  { engine::Pending<Response> dropped = GetAsync(io_, server_.Url("/ok"), kTimeout); }
  engine::Pending<Response> kept = GetAsync(io_, server_.Url("/ok"), kTimeout);
  // Two accepts show that the request whose Pending was dropped still went out and reached the
  // server.
  ASSERT_TRUE(RunUntil(io_, [&] { return kept.Ready() && server_.Accepted() == 2; }));
  EXPECT_EQ(kept.Peek().status, 200);
}

// ---- https ----

namespace fs = std::filesystem;

// A self-signed certificate for localhost made with openssl, and a server context using it.
class Https : public ::testing::Test {
 protected:
  // One certificate serves the whole suite, so openssl does not have to run for each test.
  static void SetUpTestSuite() { certificate_ = new sos::test::TlsCertificate(); }
  static void TearDownTestSuite() {
    delete certificate_;
    certificate_ = nullptr;
  }
  static std::string Key() { return certificate_->Key(); }
  static std::string Cert() { return certificate_->Cert(); }

  void SetUp() override {
    ASSERT_TRUE(certificate_->Ok()) << "openssl could not make a certificate";
    // The chain and key are loaded before the server exists, because each accepted connection
    // builds its TLS stream from this context. That is also why the server is an optional, filled
    // in last.
    serverTls_.use_certificate_chain_file(Cert());
    serverTls_.use_private_key_file(Key(), asio::ssl::context::pem);
    server_.emplace(io_, &serverTls_);
  }

  Response Fetch(const std::string& url, GetOptions options) {
    std::optional<Response> result;
    Get(io_, url, kTimeout, [&](Response r) { result = std::move(r); }, std::move(options));
    EXPECT_TRUE(RunUntil(io_, [&] { return result.has_value(); }));
    return result.value_or(Response{});
  }

  static sos::test::TlsCertificate* certificate_;
  asio::io_context io_;
  asio::ssl::context serverTls_{asio::ssl::context::tls_server};
  // Declared last and so destroyed first, while the io_context and the TLS context it points to
  // still exist.
  std::optional<TestServer> server_;
};

sos::test::TlsCertificate* Https::certificate_ = nullptr;

TEST_F(Https, VerifiesAgainstTheGivenCa) {
  GetOptions options;
  // A self-signed certificate is its own issuer, so the same file serves as the CA.
  options.caFile = Cert();
  Response r = Fetch(server_->Url("/ok", "localhost"), options);
  EXPECT_EQ(r.outcome, Outcome::Success) << r.error;
  EXPECT_EQ(r.body, "hello \xc3\xa9");
}

TEST_F(Https, RefusesAnUntrustedCertificateUnlessVerificationIsOff) {
  Response untrusted = Fetch(server_->Url("/ok", "localhost"), GetOptions{});
  EXPECT_EQ(untrusted.outcome, Outcome::NetworkError);
  EXPECT_NE(untrusted.error.find("TLS handshake"), std::string::npos) << untrusted.error;

  GetOptions trusted;
  trusted.caFile = Cert();
  // The CA is accepted here, so only the host name can make the handshake fail.
  Response wrongName = Fetch(server_->Url("/ok", "127.0.0.1"), trusted);  // the cert names localhost
  EXPECT_EQ(wrongName.outcome, Outcome::NetworkError);

  GetOptions off;
  off.tlsVerify = false;
  // Neither a CA nor a matching name is given, yet the 404 shows that a full HTTP exchange took
  // place over TLS.
  EXPECT_EQ(Fetch(server_->Url("/missing", "127.0.0.1"), off).status, 404);
}

}  // namespace
}  // namespace http::test
