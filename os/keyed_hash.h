#pragma once
// BLAKE2b-256 through libsodium (crypto_generichash), for the player's keys to the world ranking: of a message
// alone, or keyed with a secret (16 to 64 bytes). And the hex text keys are written in.

#include <string>
#include <string_view>

constexpr size_t KeyedHashBytes = 32;

// The 32-byte hash of `message`, keyed with `key` when it is not empty; "" when libsodium cannot start or the
// key's size is out of range.
std::string Blake2b(std::string_view message, std::string_view key = {});

// Lowercase hex of the bytes.
std::string HexOfBytes(std::string_view bytes);
// The bytes of hex digits (either case); "" for text of anything else, or of an odd length.
std::string BytesOfHex(std::string_view hex);

// Whether two secrets (or proofs of them) are the same, taking as long whichever bytes differ.
bool SameSecretBytes(std::string_view one, std::string_view other);
