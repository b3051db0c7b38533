/*
 * Turns socket and header addresses into the text that senders are counted by. ClientAddress picks
 * the connection's address or the proxy header's and passes either through PlainAddress; SenderKey
 * reduces such an address to a counting key. Text that does not parse as IPv6, IPv4 included,
 * passes through unchanged.
 */
#include "server/client_address.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <array>
#include <cstring>

namespace {

constexpr size_t IPv6Bytes = 16;
// ::ffff:0:0/96, the IPv4 addresses on an IPv6 socket.
constexpr std::array<unsigned char, 12> MappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool IsMapped(const in6_addr& address) {
    return std::memcmp(address.s6_addr, MappedPrefix.data(), MappedPrefix.size()) == 0;
}

std::string IPv4Text(const unsigned char* bytes) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, bytes, text, sizeof text);
    return text;
}

}  // namespace

std::string PlainAddress(const std::string& address) {
    in6_addr parsed{};
    if (inet_pton(AF_INET6, address.c_str(), &parsed) != 1 || !IsMapped(parsed)) return address;
    return IPv4Text(parsed.s6_addr + MappedPrefix.size());
}

bool IsTrustedProxy(const std::string& peerAddress, const std::string& addressHeader) {
    if (addressHeader.empty()) return false;
    // Made plain first, so that an IPv4 loopback connection on an IPv6 socket matches too.
    const std::string peer = PlainAddress(peerAddress);
    return peer == "127.0.0.1" || peer == "::1";
}

std::string ClientAddress(const httplib::Request& request, const std::string& addressHeader) {
    if (!IsTrustedProxy(request.remote_addr, addressHeader) || !request.has_header(addressHeader.c_str())) {
        return PlainAddress(request.remote_addr);
    }
    return PlainAddress(request.get_header_value(addressHeader.c_str()));
}

std::string SenderKey(const std::string& address) {
    in6_addr parsed{};
    if (inet_pton(AF_INET6, address.c_str(), &parsed) != 1) return address;
    // Must come before the masking: a mapped address keeps its IPv4 part in the last eight bytes,
    // so all of them would share the key ::/64.
    if (IsMapped(parsed)) return IPv4Text(parsed.s6_addr + MappedPrefix.size());
    // Clears the host half: a:b:c:d:1:2:3:4 becomes a:b:c:d::/64.
    std::memset(parsed.s6_addr + IPv6Bytes / 2, 0, IPv6Bytes / 2);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, parsed.s6_addr, text, sizeof text);
    return std::string(text) + "/64";
}
