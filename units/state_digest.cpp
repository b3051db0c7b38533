/*
 * Folds bytes one by one into a running digest; size 0 returns `digest` unchanged.
 */
#include "units/state_digest.h"

uint64_t Fnv1a64(const void* bytes, size_t size, uint64_t digest) {
    constexpr uint64_t Prime = 0x100000001b3ull;
    const auto* byte = static_cast<const uint8_t*>(bytes);
    for (size_t at = 0; at < size; ++at) {
        digest ^= byte[at];
        digest *= Prime;
    }
    return digest;
}
