/*
 * Hashes byte strings, converts them to and from hex and compares them through libsodium. Strings
 * hold raw bytes, zeros included, and refused input gives an empty string.
 */
#include "os/keyed_hash.h"

#include <sodium.h>

namespace {

bool SodiumStarted() {
    // sodium_init gives 1 when the library is already running, so only a negative result is a
    // failure.
    static const bool started = sodium_init() >= 0;
    return started;
}

}  // namespace

std::string Blake2b(std::string_view message, std::string_view key) {
    if (!SodiumStarted()) return "";
    if (!key.empty() && (key.size() < crypto_generichash_KEYBYTES_MIN || key.size() > crypto_generichash_KEYBYTES_MAX)) {
        return "";
    }
    unsigned char hash[KeyedHashBytes];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       key.empty() ? nullptr : reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

std::string HexOfBytes(std::string_view bytes) {
    // sodium_bin2hex also writes a closing zero: 2 bytes need 4 digits and 1 more, which pop_back
    // then drops.
    std::string hex(2 * bytes.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    hex.pop_back();
    return hex;
}

std::string BytesOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return "";
    std::string bytes(hex.size() / 2, '\0');
    size_t decoded = 0;
    const char* end = nullptr;
    // Given an end pointer, decoding stops at the first character that is not hex without
    // reporting an error. "12zz" yields one byte of two, so the count and end checks refuse it.
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), hex.data(), hex.size(), nullptr,
                       &decoded, &end) != 0 ||
        decoded != bytes.size() || end != hex.data() + hex.size()) {
        return "";
    }
    return bytes;
}

bool SameSecretBytes(std::string_view one, std::string_view other) {
    // The sizes must match first, since the comparison reads one.size() bytes from both.
    return one.size() == other.size() &&
           sodium_memcmp(one.data(), other.data(), one.size()) == 0;
}
