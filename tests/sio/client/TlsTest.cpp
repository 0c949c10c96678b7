// Our client over TLS against the official server serving https with a certificate made here.
#include "ClientFixture.hpp"
#include "support/TlsCertificate.hpp"

namespace sio::test {
namespace {

using sos::test::TlsCertificate;

class Tls : public ClientFixture {
 protected:
  // Making a certificate is slow compared with a test, so one is made for the whole suite and
  // shared. The peer still starts anew for each test.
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
  // The certificate serves as its own CA here. The host must be `localhost`, the name it was
  // issued for, or verification would fail despite the trusted CA.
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
  // Waiting for a connect as well makes a wrongly accepted certificate fail at once on the next
  // check instead of at the deadline.
  ASSERT_TRUE(Until([&] { return !rec_.errors.empty() || rec_.connects > 0; }));
  EXPECT_EQ(rec_.connects, 0);
  EXPECT_NE(rec_.errors.front().find("TLS handshake"), std::string::npos) << rec_.errors.front();
}

TEST_F(Tls, ACertificateForAnotherNameIsRefused) {
  ManagerOptions options = Options();
  // The CA is trusted in this test, so the host name is the only thing left that can cause the
  // refusal.
  options.caFile = certificate_->Cert();
  client_ = std::make_unique<Manager>(io_, Url("https", "127.0.0.1"), options);  // the cert names localhost
  rec_.Attach(*client_);
  client_->Open();
  ASSERT_TRUE(Until([&] { return !rec_.errors.empty() || rec_.connects > 0; }));
  EXPECT_EQ(rec_.connects, 0);
}

}  // namespace
}  // namespace sio::test
