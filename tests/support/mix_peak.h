#pragma once
// Listening to the kit's mix in tests: pulling frames from the mixer as the audio device would.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kit/kit.h"

namespace fixtures {

// The loudest sample of the next `frames` stereo frames of the mix, which are used up.
inline int PullPeak(int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    SndPullSamples(samples.data(), frames);
    int peak = 0;
    for (int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

}  // namespace fixtures
