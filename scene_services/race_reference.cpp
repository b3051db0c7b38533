/*
 * Holds the one reference being raced, empty until set, and turns frame counts into a split's
 * number, text and colour, negative meaning faster throughout.
 */
#include "scene_services/race_reference.h"

#include <cstdio>
#include <cstdlib>

#include "kit/kit.h"
#include "scene_services/time_texts.h"

namespace {

std::optional<RaceReference>& CurrentReference() {
    static std::optional<RaceReference> reference;
    return reference;
}

constexpr int SplitTextCapacity = 32;

}  // namespace

const std::optional<RaceReference>& RaceReferenceNow() { return CurrentReference(); }

void UseRaceReference(const std::optional<RaceReference>& reference) { CurrentReference() = reference; }

int SplitHundredths(int frames, int referenceFrames) {
    // Each time is converted before subtracting: converting the difference in frames could round
    // differently from the two times shown.
    return StageTimeHundredths(frames) - StageTimeHundredths(referenceFrames);
}

std::string SplitText(int hundredths) {
    if (hundredths == 0) return "±0.00";
    const int size = std::abs(hundredths);
    char text[SplitTextCapacity];
    // The sign is written apart because size / 100 loses it below one second: -52 gives 0 and 52,
    // so "-0.52".
    std::snprintf(text, sizeof text, "%c%d.%02d", hundredths < 0 ? '-' : '+', size / 100, size % 100);
    return text;
}

int SplitColour(int hundredths) {
    if (hundredths < 0) return GfxColor(64, 224, 64);
    if (hundredths > 0) return GfxColor(255, 72, 72);
    return GfxColor(255, 255, 255);
}
