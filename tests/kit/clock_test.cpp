/*
 * Checks that ClockMillis keeps the low 31 bits of the tick count and that differences survive the
 * wrap. Each test scripts the clock first, and the fixture restores the real one afterwards.
 */
#include "os/clock.h"

#include <gtest/gtest.h>

#include "kit/kit.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { UseRealClock(); }
};

TEST_F(ClockTest, MillisAreTheTickCountInThirtyOneBits) {
    const struct {
        const char* name;
        uint32_t ticks;
        int expected;
    } cases[] = {
        {"start of the count", 0u, 0},
        {"an ordinary reading", 123456u, 123456},
        {"the largest 31-bit value", 0x7FFFFFFFu, 0x7FFFFFFF},
        {"bit 31 is dropped", 0x80000000u, 0},
        {"the largest tick count", 0xFFFFFFFFu, 0x7FFFFFFF},
    };
    for (const auto& row : cases) {
        UseScriptedClock(row.ticks);
        EXPECT_EQ(ClockMillis(0), row.expected) << row.name;
    }
}

TEST_F(ClockTest, ElapsedTimeSurvivesTheThirtyOneBitWrap) {
    UseScriptedClock(0x7FFFFFF0u);
    const int before = ClockMillis(0);
    AdvanceScriptedClock(0x20);
    const int after = ClockMillis(0);
    EXPECT_EQ(after, 0x10);
    // The ticks reach 0x80000010, read as 0x10. The plain difference is negative; masking it to 31
    // bits gives 0x20 again.
    EXPECT_EQ((after - before) & 0x7FFFFFFF, 0x20);
}

}  // namespace
