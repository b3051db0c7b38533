#include "server/player_key.h"

#include <sodium.h>

#include "server/hex_digest.h"

namespace {

constexpr size_t PlayerKeyBytes = 32;

}  // namespace

std::optional<std::string> PlayerKeyHash(std::string_view key) {
    if (key.size() != 2 * PlayerKeyBytes) return std::nullopt;
    unsigned char bytes[PlayerKeyBytes];
    size_t decoded = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(bytes, sizeof bytes, key.data(), key.size(), nullptr, &decoded, &end) != 0 ||
        decoded != PlayerKeyBytes || end != key.data() + key.size()) {
        return std::nullopt;
    }
    const std::string hash = HexDigest(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
    sodium_memzero(bytes, sizeof bytes);
    return hash;
}
