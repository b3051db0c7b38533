/*
 * Hashes bytes with libsodium, without a key, into hex text.
 */
#include "server/hex_digest.h"

#include <sodium.h>

std::string HexDigest(std::string_view bytes) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    // Two digits for each byte and the closing null.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}
