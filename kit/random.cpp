// The game's one source of chance: MT19937, so that a seed repeats a run exactly.

#include <random>

#include "kit/kit.h"

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

}  // namespace

int RndSeed(uint32_t seed) {
    Generator().seed(seed);
    return 0;
}

// The next 32-bit word r scaled as (r * (n + 1)) >> 32: every value of 0..n from one word, no rejection,
// so each call draws exactly one word. A negative n gives 0 and draws nothing.
int RndUpTo(int n) {
    if (n < 0) return 0;
    const uint64_t word = Generator()();
    return static_cast<int>((word * (static_cast<uint64_t>(n) + 1)) >> 32);
}
