/*
 * Checks the hex key a game sends and reduces it to the hash that names are held by, and checks a
 * proof by computing it again from the old hash, the server's address and the sent key.
 */
#include "server/player_key.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

#include "os/keyed_hash.h"
#include "server/hex_digest.h"

namespace {

constexpr size_t PlayerKeyBytes = 32;

}  // namespace

std::optional<std::string> PlayerKeyHash(std::string_view key) {
    if (key.size() != 2 * PlayerKeyBytes) return std::nullopt;
    unsigned char bytes[PlayerKeyBytes];
    size_t decoded = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at a character that is no hex digit without
    // failing, so the decoded size and the end must both show that the whole text was read.
    if (sodium_hex2bin(bytes, sizeof bytes, key.data(), key.size(), nullptr, &decoded, &end) != 0 ||
        decoded != PlayerKeyBytes || end != key.data() + key.size()) {
        return std::nullopt;
    }
    const std::string hash = HexDigest(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
    sodium_memzero(bytes, sizeof bytes);
    return hash;
}

bool ProvesOldKey(const std::string& oldKeyHash, const std::string& serverAddress, std::string_view key,
                  std::string_view proof) {
    const std::string oldHash = BytesOfHex(oldKeyHash);
    const std::string proofBytes = BytesOfHex(proof);
    if (oldHash.size() != KeyedHashBytes || proofBytes.size() != KeyedHashBytes || serverAddress.empty() ||
        !PlayerKeyHash(key)) {
        return false;
    }
    // The game writes the key it derives in lowercase.
    std::string sentKey(key);
    // PlayerKeyHash takes either case, but the proof covers the key as text, where one capital
    // would change the result.
    std::transform(sentKey.begin(), sentKey.end(), sentKey.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return SameSecretBytes(Blake2b(OldKeyProofMessage(serverAddress, sentKey), oldHash), proofBytes);
}
