/*
 * Works out which address a connection counts under by walking X-Forwarded-For from right to left
 * for as long as the current address is a trusted proxy. Comparisons are made on text, so both
 * sides have to go through CanonicalAddress first.
 */
#include "sio/server/ClientAddress.hpp"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

namespace sio::srv {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsTrustedProxy(const std::string& address, const std::vector<std::string>& trustedProxies) {
  // The configured entries are brought to one form on each call; `address` is compared as given.
  return std::any_of(trustedProxies.begin(), trustedProxies.end(),
                     [&](const std::string& proxy) { return CanonicalAddress(proxy) == address; });
}

std::string CanonicalAddress(std::string_view text) {
  boost::system::error_code ec;
  const auto address = boost::asio::ip::make_address(std::string(Trim(text)), ec);
  if (ec) return {};
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

std::string ClientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  std::string client = CanonicalAddress(peer);
  if (client.empty()) client = std::string(peer);
  // With P and Q trusted, peer P and header `X, C, Q`, the walk takes Q, then C, and stops there
  // without reading X.
  while (IsTrustedProxy(client, trustedProxies) && !forwardedFor.empty()) {
    const std::size_t comma = forwardedFor.rfind(',');
    const std::string_view hop = comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    forwardedFor = comma == std::string_view::npos ? std::string_view{} : forwardedFor.substr(0, comma);
    std::string address = CanonicalAddress(hop);
    // `client` still holds the last hop that parsed.
    if (address.empty()) break;
    client = std::move(address);
  }
  return client;
}

}  // namespace sio::srv
