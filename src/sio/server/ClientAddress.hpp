#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sio::srv {

// Who a connection is for: the TCP peer's address, unless the peer is one of the proxies the
// operator trusts, in which case X-Forwarded-For says it. The header is read from its right end
// (what the nearest proxy appended), skipping trusted proxies, so a client cannot choose its
// address by sending the header itself: an untrusted peer's header is never read, and entries a
// client put in front of the proxy's own are never reached. An entry that is not an address
// ends the walk at the last trusted hop. Addresses come out in one form (an IPv4-mapped IPv6
// address as plain IPv4), so one client is one key. Not a validation of the proxies themselves.
std::string ClientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// Whether `address` (in its one form) is one of the trusted proxies.
bool IsTrustedProxy(const std::string& address, const std::vector<std::string>& trustedProxies);

// The address in its one form, or empty when the text is not an IP address.
std::string CanonicalAddress(std::string_view text);

}  // namespace sio::srv
