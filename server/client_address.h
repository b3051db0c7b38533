#pragma once
// Who sent a request, as the caps and the rate limit count senders.

#include <string>

namespace httplib {
struct Request;
}

// The address a connection came from as text: an IPv4 address that reached an IPv6 socket (::ffff:a.b.c.d, on a
// listener for both) is written as the IPv4 address it is.
std::string PlainAddress(const std::string& address);

// Behind a reverse proxy on this machine every request comes from the loopback address: `addressHeader`
// ("X-Real-IP"), when not empty, names the header in which the proxy gives the client's address, believed only
// from the loopback. Otherwise the connection's own address.
std::string ClientAddress(const httplib::Request& request, const std::string& addressHeader);
// True when a connection from `peerAddress` is the trusted proxy's (`addressHeader` set and the loopback).
bool IsTrustedProxy(const std::string& peerAddress, const std::string& addressHeader);

// What one sender is counted by: an IPv4 address, or an IPv6 address's /64 (one household's or one server's
// network hands out a whole /64, so a new address per request would otherwise be a new sender). Text that is no
// address is its own key.
std::string SenderKey(const std::string& address);
