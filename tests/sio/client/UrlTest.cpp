/*
 * Runs ParseUrl over a table of accepted texts, checking the split fields and what Prefix() and
 * HostHeader() derive from them, then over a list of texts that must give an empty result.
 */
#include "sio/client/Url.hpp"

#include <gtest/gtest.h>

namespace sio {
namespace {

struct UrlCase {
  const char* text;
  bool tls;
  const char* host;
  const char* port;
  // Trailing slashes are dropped: /a/b// gives /a/b, and a lone / gives an empty prefix.
  const char* prefix;
  // The port appears only when it is not the scheme's default, so wss with 443 gives h but https
  // with 8443 gives h:8443. IPv6 brackets, absent from host, are back here.
  const char* hostHeader;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.text; }

class UrlParse : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlParse, SplitsWhatTheWebSocketNeeds) {
  const UrlCase& c = GetParam();
  auto url = ParseUrl(c.text);
  ASSERT_TRUE(url) << c.text;
  EXPECT_EQ(url->tls, c.tls);
  EXPECT_EQ(url->host, c.host);
  EXPECT_EQ(url->port, c.port);
  EXPECT_EQ(url->Prefix(), c.prefix);
  EXPECT_EQ(url->HostHeader(), c.hostHeader);
}

INSTANTIATE_TEST_SUITE_P(
    Good, UrlParse,
    ::testing::Values(UrlCase{"http://h", false, "h", "80", "", "h"},
                      UrlCase{"https://sos.example.com", true, "sos.example.com", "443", "", "sos.example.com"},
                      UrlCase{"ws://127.0.0.1:3000", false, "127.0.0.1", "3000", "", "127.0.0.1:3000"},
                      UrlCase{"wss://h:443/", true, "h", "443", "", "h"},
                      UrlCase{"http://h:80/game/", false, "h", "80", "/game", "h"},
                      UrlCase{"https://h:8443/a/b//", true, "h", "8443", "/a/b", "h:8443"},
                      UrlCase{"http://[::1]:9/x", false, "::1", "9", "/x", "[::1]:9"}));

// The scheme is matched in lower case only, and port 65536 is one past the 16-bit range.
TEST(UrlParse, RefusesWhatItCannotUseSafely) {
  for (const char* text : {"", "h:80", "ftp://h", "http://", "http://:80", "http://h:", "http://h:0", "http://h:65536",
                           "http://h:8x", "http://u@h", "http://h/a b", "http://h/?q=1", "http://h/#f", "http://[::1",
                           "http://[::1]x", "http://h\r\nX:1/", "HTTP://h"})
    EXPECT_FALSE(ParseUrl(text)) << text;
}

}  // namespace
}  // namespace sio
