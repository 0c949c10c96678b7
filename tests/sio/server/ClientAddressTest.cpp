// Whose address a connection counts as: the peer, or behind a trusted proxy the client it
// forwarded, never what an untrusted peer claims.
#include "sio/server/ClientAddress.hpp"

#include <gtest/gtest.h>

namespace sio::srv {
namespace {

// Each row is one call to ClientAddress, and the rows together pin down a walk that starts at the
// peer and moves through the header from right to left for as long as the current hop is trusted.
TEST(ClientAddress, TheForwardedClientOnlyBehindATrustedProxy) {
  // An empty forwardedFor stands for a request without the header. The client field is the exact
  // spelling expected, so 2001:DB8:0:0::2 has to come out as 2001:db8::2.
  struct Case {
    const char* name;
    const char* peer;
    const char* forwardedFor;
    std::vector<std::string> trusted;
    const char* client;
  };
  const std::vector<Case> cases = {
      {"no header", "198.51.100.7", "", {}, "198.51.100.7"},
      {"header from an untrusted peer is ignored", "198.51.100.7", "203.0.113.1", {}, "198.51.100.7"},
      {"untrusted peer, even with proxies trusted", "198.51.100.7", "203.0.113.1", {"10.0.0.1"}, "198.51.100.7"},
      {"trusted proxy names the client", "10.0.0.1", "203.0.113.1", {"10.0.0.1"}, "203.0.113.1"},
      {"a forged entry in front of the proxy's own is not reached", "10.0.0.1", "1.2.3.4, 203.0.113.1", {"10.0.0.1"},
       "203.0.113.1"},
      {"a chain of trusted proxies is walked", "10.0.0.1", "203.0.113.1, 10.0.0.2", {"10.0.0.1", "10.0.0.2"},
       "203.0.113.1"},
      {"trusted proxy without the header", "10.0.0.1", "", {"10.0.0.1"}, "10.0.0.1"},
      {"an entry that is no address stops at the last hop", "10.0.0.1", "203.0.113.1, unknown", {"10.0.0.1"},
       "10.0.0.1"},
      {"spaces and tabs around entries", "10.0.0.1", " 203.0.113.1 ,\t10.0.0.2 ", {"10.0.0.1", "10.0.0.2"},
       "203.0.113.1"},
      {"IPv4-mapped peer matches the proxy's IPv4 form", "::ffff:10.0.0.1", "203.0.113.1", {"10.0.0.1"},
       "203.0.113.1"},
      {"IPv4-mapped client comes out as IPv4", "10.0.0.1", "::ffff:203.0.113.1", {"10.0.0.1"}, "203.0.113.1"},
      {"IPv6 proxy and client, one spelling", "2001:db8::1", "2001:DB8:0:0::2", {"2001:db8:0::1"}, "2001:db8::2"},
      {"everything trusted: the leftmost entry", "10.0.0.1", "10.0.0.3, 10.0.0.2", {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
       "10.0.0.3"},
  };
  for (const Case& c : cases) {
    // A mismatch doesn't stop the loop, so one run reports every failing row by name.
    EXPECT_EQ(ClientAddress(c.peer, c.forwardedFor, c.trusted), c.client) << c.name;
  }
}

}  // namespace
}  // namespace sio::srv
