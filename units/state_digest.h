#pragma once
// The play state as one number: every unit and every scene of a game adds what it holds to a StateDigest, in a
// fixed order, so two runs that hold the same state at a frame have the same digest there. The replays compare
// these digests to find the first frame where a run parts from its recording.

#include <cstddef>
#include <cstdint>

// FNV-1a, 64 bits: the digest of the play state, of a replay file and of the data files. `digest` continues an
// earlier one.
constexpr uint64_t FnvOffset = 0xcbf29ce484222325ull;
uint64_t Fnv1a64(const void* bytes, size_t size, uint64_t digest = FnvOffset);

// Digests values by their bytes, doubles by their bit patterns: the type a value is added as is part of the
// digest, so a field keeps its type here when it changes type in its class.
class StateDigest {
public:
    template <typename Value>
    void Add(Value value) {
        digest_ = Fnv1a64(&value, sizeof value, digest_);
    }
    uint64_t Value() const { return digest_; }

private:
    uint64_t digest_ = FnvOffset;
};
