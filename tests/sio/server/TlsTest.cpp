// One round over TLS with a certificate made for the test: same code path, other stream.

#include <gtest/gtest.h>

#include "ServerHarness.hpp"
#include "support/TlsCertificate.hpp"

namespace sio::test {
namespace {

// Runs the server with a freshly made certificate: a secure client connects, gets an event echoed
// and is kicked, while a plain client on the same port must report a connect error and add no
// socket. A second test expects Listen to throw when the certificate files do not exist.
TEST(ServerTls, OfficialClientConnectsAndTalksOverTls) {
  sos::test::TlsCertificate certificate;
  ASSERT_TRUE(certificate.Ok()) << "openssl could not make a certificate";
  ServerOptions options;
  options.tls = TlsFiles{certificate.Cert(), certificate.Key()};
  ServerHarness h(options);

  auto plain = std::make_unique<NodePeer>(h.io, h.Port());  // speaks no TLS: refused
  auto peer = h.ConnectNode({{"secure", true}});
  ASSERT_TRUE(peer->Find("connect"));
  EXPECT_EQ(peer->Find("connect")->at("id"), h.Last()->id);
  peer->Emit("echo", {"über TLS", {{"k", 1}}});
  // The two clients finish in either order, so both results are awaited before the sockets are
  // counted.
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 1 && plain->Find("connect_error"); }));
  EXPECT_EQ(peer->Find("event")->at("args").dump(), R"(["über TLS",{"k":1}])");
  EXPECT_EQ(h.sockets.size(), 1u);

  peer->Emit("kick", nlohmann::ordered_json::array());
  ASSERT_TRUE(h.RunUntil([&] { return peer->Find("disconnect") != nullptr; }));
  EXPECT_EQ(peer->Find("disconnect")->at("reason"), "io server disconnect");
}

TEST(ServerTls, MissingCertificateFilesFailListen) {
  boost::asio::io_context io;
  ServerOptions options;
  options.tls = TlsFiles{"no-such-chain.pem", "no-such-key.pem"};
  // Constructed outside EXPECT_THROW, so the exception has to come from Listen and not from the
  // constructor.
  Server server(io, options);
  EXPECT_THROW(server.Listen(), std::runtime_error);
}

}  // namespace
}  // namespace sio::test
