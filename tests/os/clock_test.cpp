/*
 * Checks the scripted clock, where Sleep moves time instead of waiting, and then the real one.
 * Tick count and performance counter must tell the same time on both, the first in 32-bit
 * milliseconds, the second in units of its frequency. The fixture returns to real time after each
 * scripted test, as the clock is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "os/clock.h"

namespace {

// Restores real time however a test ends.
class ScriptedClockTest : public ::testing::Test {
protected:
    void TearDown() override { UseRealClock(); }
};

int64_t Frequency() {
    int64_t frequency = 0;
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    return frequency;
}

int64_t Counter() {
    int64_t counter = 0;
    EXPECT_TRUE(QueryPerformanceCounter(&counter));
    return counter;
}

}  // namespace

TEST_F(ScriptedClockTest, SleepAndAdvanceMoveTheTickCountAndTheCounterAlike) {
    UseScriptedClock(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    const int64_t start = Counter();

    Sleep(17);
    EXPECT_EQ(GetTickCount(), 1017u);
    AdvanceScriptedClock(100);
    EXPECT_EQ(GetTickCount(), 1117u);
    Sleep(0);
    EXPECT_EQ(GetTickCount(), 1117u);
    // 17 + 100 + 0 = 117 ms, turned into counter units.
    EXPECT_EQ(Counter() - start, 117 * Frequency() / 1000);
}

TEST_F(ScriptedClockTest, TickCountWrapsAt32BitsWhileTheCounterGoesOn) {
    UseScriptedClock(0xFFFFFFF0u);
    const int64_t before = Counter();
    Sleep(0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(static_cast<uint32_t>(GetTickCount() - 0xFFFFFFF0u), 0x20u) << "unsigned differences still work";
    EXPECT_EQ(Counter() - before, 0x20 * Frequency() / 1000);
}

TEST_F(ScriptedClockTest, ScriptedSleepReturnsAtOnceAndRealTimeResumesAfterwards) {
    UseRealClock();
    const int64_t realBefore = Counter();
    UseScriptedClock(0);
    Sleep(60 * 60 * 1000);  // an hour of scripted time
    EXPECT_EQ(GetTickCount(), 3'600'000u);
    UseRealClock();
    const int64_t realAfter = Counter();
    EXPECT_GE(realAfter, realBefore);
    EXPECT_LT(realAfter - realBefore, 60 * Frequency()) << "the scripted hour took no real time";
}

TEST(RealClock, SleepLastsAtLeastItsTimeAndTheClocksAgree) {
    const uint32_t ticksBefore = GetTickCount();
    const int64_t counterBefore = Counter();
    Sleep(20);
    const uint32_t ticks = GetTickCount() - ticksBefore;
    const int64_t counterMillis = (Counter() - counterBefore) * 1000 / Frequency();
    EXPECT_GE(counterMillis, 20);
    EXPECT_GE(ticks, 19u) << "whole milliseconds may round down once";
    // Ticks can cross one boundary more than the time that passed: from 0.99 to 21.00 ms is 20
    // whole milliseconds, yet the tick count goes from 0 to 21.
    EXPECT_LE(ticks, static_cast<uint32_t>(counterMillis) + 1);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}
