// The one address parser of the game's HTTP GETs, the Socket.IO client and the server's verifier:
// which addresses each caller takes, and what it reads from them.

#include "base/Url.hpp"

#include <gtest/gtest.h>

namespace base {
namespace {

constexpr UrlRules kGet{};
constexpr UrlRules kSocket{.https = true, .webSocket = true, .query = false};
constexpr UrlRules kVerifier{.https = false, .webSocket = false, .query = true};

struct Verdicts {
  const char* text;
  bool get;
  bool socket;
  bool verifier;
};

TEST(Url, EachCallerTakesTheAddressesItTookBefore) {
  const Verdicts cases[] = {
      // text, then taken by: the GETs, the Socket.IO client, the verifier
      {"http://h", true, true, true},
      {"http://h:65535/a/b", true, true, true},
      {"http://[::1]:9/x", true, true, true},
      {"https://h", true, true, false},
      {"ws://h", false, true, false},
      {"wss://h:443/", false, true, false},
      // A query, a fragment or a backslash: the client builds its own query on a bare path.
      {"http://h/?q=1", true, false, true},
      {"http://h?q", true, false, true},
      {"http://h/#f", true, false, true},
      {"http://h/a\\b", true, false, true},
      // Refused by all. The verifier once split at the last colon and checked only that the port
      // was digits, so it took the last five (none of which it could have reached but the
      // unbracketed IPv6 literal, now written http://[::1]:8080/x as everywhere else).
      {"http://h:0", false, false, false},
      {"http://h:65536", false, false, false},
      {"http://u@h/", false, false, false},
      {"http://h/a b", false, false, false},
      {"http://::1:8080/x", false, false, false},
      {"", false, false, false},
      {"h:80", false, false, false},
      {"ftp://h", false, false, false},
      {"HTTP://h", false, false, false},
      {"http://", false, false, false},
      {"http://:80", false, false, false},
      {"http://h:", false, false, false},
      {"http://h:8x", false, false, false},
      {"http://[::1", false, false, false},
      {"http://[::1]x", false, false, false},
      {"http://[]/", false, false, false},
      {"http://h\r\nX:1/", false, false, false},
      {"http://h/a\r\nX: y", false, false, false},
  };
  for (const Verdicts& c : cases) {
    EXPECT_EQ(ParseUrl(c.text, kGet).has_value(), c.get) << c.text;
    EXPECT_EQ(ParseUrl(c.text, kSocket).has_value(), c.socket) << c.text;
    EXPECT_EQ(ParseUrl(c.text, kVerifier).has_value(), c.verifier) << c.text;
  }
}

TEST(Url, ReadsTheHostPortTargetAndPrefix) {
  struct Parts {
    const char* text;
    bool tls;
    const char* host;
    const char* port;
    const char* target;
    const char* prefix;
    const char* hostHeader;
  };
  const Parts cases[] = {
      {"http://h", false, "h", "80", "/", "", "h"},
      {"https://h:8443/a/b//", true, "h", "8443", "/a/b//", "/a/b", "h:8443"},
      {"wss://h:443/game/", true, "h", "443", "/game/", "/game", "h"},
      {"http://h:8080?q#f", false, "h", "8080", "/?q", "/?q", "h:8080"},
      {"http://[::1]:9/x", false, "::1", "9", "/x", "/x", "[::1]:9"},
  };
  for (const Parts& c : cases) {
    const auto url = ParseUrl(c.text, c.text[0] == 'w' ? kSocket : kGet);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->tls, c.tls) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->target, c.target) << c.text;
    EXPECT_EQ(url->Prefix(), c.prefix) << c.text;
    EXPECT_EQ(url->HostHeader(), c.hostHeader) << c.text;
  }
}

}  // namespace
}  // namespace base
