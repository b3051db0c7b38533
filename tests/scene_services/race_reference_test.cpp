#include <gtest/gtest.h>

#include "kit/kit.h"
#include "scene_services/race_reference.h"

namespace {

// A split is the difference of the two times as the clear screen shows them (truncated hundredths), signed,
// green when faster and red when slower.
TEST(Splits, TheDifferenceOfTheShownTimesSignedAndColouredBySide) {
    const int green = GfxColor(64, 224, 64);
    const int red = GfxColor(255, 72, 72);
    const int white = GfxColor(255, 255, 255);
    const struct {
        int frames, referenceFrames;
        const char* text;
        int colour;
    } cases[] = {
        {1000, 1031, "-0.52", green},        // 16.66 against 17.18
        {1093, 1031, "+1.03", red},          // 18.21 against 17.18
        {1031, 1031, "±0.00", white},
        {61, 60, "+0.01", red},              // 1.01 against 1.00: one frame, as the times show it
        {60, 6060, "-100.00", green},
        {3, 2, "+0.02", red},                // 0.05 against 0.03
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int split = SplitHundredths(c.frames, c.referenceFrames);
        EXPECT_EQ(SplitText(split), c.text);
        EXPECT_EQ(SplitColour(split), c.colour);
    }
}

}  // namespace
