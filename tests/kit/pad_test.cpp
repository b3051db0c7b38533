#include <gtest/gtest.h>

#include "kit/pad_mapping.h"

namespace {

PadReading Stick(int x, int y) {
    PadReading reading;
    reading.stickX = x;
    reading.stickY = y;
    return reading;
}

PadReading Buttons(uint32_t bits) {
    PadReading reading;
    reading.buttons = bits;
    return reading;
}

PadReading Hat(bool up, bool down, bool left, bool right) {
    PadReading reading;
    reading.hatUp = up;
    reading.hatDown = down;
    reading.hatLeft = left;
    reading.hatRight = right;
    return reading;
}

struct MaskCase {
    const char* name;
    PadReading reading;
    int expected;
};

TEST(PadMapping, ReadingBecomesTheKitsBitMask) {
    // 35 % of the way to the end: 11468.45 of 32767 to the right and down, 11468.8 of 32768 to the left and up.
    const MaskCase cases[] = {
        {"centred, nothing down", Stick(0, 0), 0},
        {"right at 35 % exactly is not yet past it", Stick(11468, 0), 0},
        {"right just past 35 %", Stick(11469, 0), PadRight},
        {"left at 35 % exactly is not yet past it", Stick(-11468, 0), 0},
        {"left just past 35 %", Stick(-11469, 0), PadLeft},
        {"down is positive y", Stick(0, 32767), PadDown},
        {"up is negative y", Stick(0, -32768), PadUp},
        {"diagonal gives both axes", Stick(-20000, 20000), PadLeft | PadDown},
        {"hat up and right", Hat(true, false, false, true), PadUp | PadRight},
        {"hat down and left", Hat(false, true, true, false), PadDown | PadLeft},
        {"hat and stick on the same side count once", [] {
             PadReading reading = Stick(0, 30000);
             reading.hatDown = true;
             return reading;
         }(), PadDown},
        {"button 1", Buttons(1u << 0), 0x10},
        {"button 2", Buttons(1u << 1), 0x20},
        {"button 5", Buttons(1u << 4), 0x100},
        {"button 7", Buttons(1u << 6), 0x400},
        {"button 24, the last one", Buttons(1u << 23), 0x10 << 23},
        {"buttons past 24 are not reported", Buttons(0xFF000000u), 0},
        {"every button", Buttons(0xFFFFFFFFu), 0x0FFFFFF0},
        {"buttons and directions together", [] {
             PadReading reading = Stick(32767, -32768);
             reading.buttons = 0x3;
             return reading;
         }(), PadRight | PadUp | 0x10 | 0x20},
    };
    for (const MaskCase& row : cases) {
        EXPECT_EQ(PadMaskOf(row.reading), row.expected) << row.name;
    }
}

// Triggers go through the same threshold as the stick, from their rest at 0 to the positive end.
TEST(PadMapping, TriggerThresholdOnThePositiveSide) {
    EXPECT_FALSE(AxisPastThreshold(0, true));
    EXPECT_FALSE(AxisPastThreshold(11468, true));
    EXPECT_TRUE(AxisPastThreshold(11469, true));
    EXPECT_TRUE(AxisPastThreshold(32767, true));
    EXPECT_FALSE(AxisPastThreshold(-32768, true)) << "the far negative end is not the positive side";
    EXPECT_FALSE(AxisPastThreshold(32767, false)) << "the far positive end is not the negative side";
}

}  // namespace
