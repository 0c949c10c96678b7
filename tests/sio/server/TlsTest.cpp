// One round over TLS with a certificate made for the test: same code path, other stream.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "ServerHarness.hpp"

namespace sio::test {
namespace {

// A throwaway self-signed certificate in a fresh temporary folder, removed afterwards.
class TempCertificate {
 public:
  TempCertificate() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sio-tls-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout '" +
                                Key() + "' -out '" + Chain() + "' > /dev/null 2>&1";
    ok_ = std::system(command.c_str()) == 0;
  }
  ~TempCertificate() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool Ok() const { return ok_; }
  std::string Key() const { return (folder_ / "k.pem").string(); }
  std::string Chain() const { return (folder_ / "c.pem").string(); }

 private:
  std::filesystem::path folder_;
  bool ok_ = false;
};

TEST(ServerTls, OfficialClientConnectsAndTalksOverTls) {
  TempCertificate certificate;
  ASSERT_TRUE(certificate.Ok()) << "openssl could not make a certificate";
  ServerOptions options;
  options.tls = TlsFiles{certificate.Chain(), certificate.Key()};
  ServerHarness h(options);

  auto plain = std::make_unique<NodePeer>(h.io, h.Port());  // speaks no TLS: refused
  auto peer = h.ConnectNode({{"secure", true}});
  ASSERT_TRUE(peer->Find("connect"));
  EXPECT_EQ(peer->Find("connect")->at("id"), h.Last()->id);
  peer->Emit("echo", {"über TLS", {{"k", 1}}});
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
  Server server(io, options);
  EXPECT_THROW(server.Listen(), std::runtime_error);
}

}  // namespace
}  // namespace sio::test
