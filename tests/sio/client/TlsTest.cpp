// Our client over TLS against the official server serving https with a certificate made here.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "ClientFixture.hpp"

namespace sio::test {
namespace {

namespace fs = std::filesystem;

// A self-signed certificate for localhost, made once for the whole suite.
class TlsCertificate {
 public:
  TlsCertificate() {
    std::string pattern = (fs::temp_directory_path() / "sio-tls-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout '" +
                                Key() + "' -out '" + Cert() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ok_ = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~TlsCertificate() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool Ok() const { return ok_; }
  std::string Key() const { return (dir_ / "key.pem").string(); }
  std::string Cert() const { return (dir_ / "cert.pem").string(); }

 private:
  fs::path dir_;
  bool ok_ = false;
};

class Tls : public ClientFixture {
 protected:
  static void SetUpTestSuite() { certificate_ = new TlsCertificate(); }
  static void TearDownTestSuite() {
    delete certificate_;
    certificate_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(certificate_->Ok()) << "openssl could not make a certificate";
    StartPeer({{"tls", {{"key", certificate_->Key()}, {"cert", certificate_->Cert()}}}});
  }
  static TlsCertificate* certificate_;
};

TlsCertificate* Tls::certificate_ = nullptr;

TEST_F(Tls, ConnectsVerifyingTheServerAgainstItsCertificateAsCa) {
  ManagerOptions options = Options();
  options.caFile = certificate_->Cert();
  Connect(options, Url("https", "localhost"));
  const auto* echo = Ask("echo", {Json("\xc3\xa9 over TLS")}, "echo");
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->args.at(0), "\xc3\xa9 over TLS");
  client_->Close();
  EXPECT_TRUE(RunUntilIdle(io_));
  EXPECT_EQ(rec_.disconnects, std::vector<std::string>{"io client disconnect"});
}

TEST_F(Tls, WssSchemeAndVerificationOffAlsoConnect) {
  ManagerOptions options = Options();
  options.tlsVerify = false;
  Connect(options, Url("wss", "127.0.0.1"));
  EXPECT_NE(Ask("echo", {Json(1)}, "echo"), nullptr);
}

TEST_F(Tls, AnUntrustedCertificateIsRefused) {
  client_ = std::make_unique<Manager>(io_, Url("https", "localhost"), Options());  // system CAs only
  rec_.Attach(*client_);
  client_->Open();
  ASSERT_TRUE(Until([&] { return !rec_.errors.empty() || rec_.connects > 0; }));
  EXPECT_EQ(rec_.connects, 0);
  EXPECT_NE(rec_.errors.front().find("TLS handshake"), std::string::npos) << rec_.errors.front();
}

TEST_F(Tls, ACertificateForAnotherNameIsRefused) {
  ManagerOptions options = Options();
  options.caFile = certificate_->Cert();
  client_ = std::make_unique<Manager>(io_, Url("https", "127.0.0.1"), options);  // the cert names localhost
  rec_.Attach(*client_);
  client_->Open();
  ASSERT_TRUE(Until([&] { return !rec_.errors.empty() || rec_.connects > 0; }));
  EXPECT_EQ(rec_.connects, 0);
}

}  // namespace
}  // namespace sio::test
