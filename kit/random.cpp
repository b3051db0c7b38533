// The game's one source of chance: MT19937, so that a seed repeats a run exactly.

#include <random>
#include <sstream>

#include "kit/kit.h"

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

uint64_t DrawCount = 0;

constexpr uint32_t LastPlace = RndStateWordCount - 1;

}  // namespace

int RndSeed(uint32_t seed) {
    Generator().seed(seed);
    return 0;
}

// The standard library writes and reads the generator as decimal words: its 624 words, then its place.
int RndGetState(RndState* state) {
    if (state == nullptr) return -1;
    std::stringstream text;
    text << Generator();
    for (uint32_t& word : state->words) {
        if (!(text >> word)) return -1;
    }
    uint32_t extra = 0;
    return text >> extra ? -1 : 0;
}

int RndSetState(const RndState& state) {
    if (state.words[LastPlace] > LastPlace) return -1;
    std::stringstream text;
    for (uint32_t word : state.words) text << word << ' ';
    std::mt19937 restored;
    if (!(text >> restored)) return -1;
    Generator() = restored;
    return 0;
}

uint64_t RndDrawCount() { return DrawCount; }

// The next 32-bit word r scaled as (r * (n + 1)) >> 32: every value of 0..n from one word, no rejection,
// so each call draws exactly one word. A negative n gives 0 and draws nothing.
int RndUpTo(int n) {
    if (n < 0) return 0;
    const uint64_t word = Generator()();
    ++DrawCount;
    return static_cast<int>((word * (static_cast<uint64_t>(n) + 1)) >> 32);
}
