#include <gtest/gtest.h>

#include "server/rate_limit.h"

namespace {

TEST(RateLimit, CountsEachAddressOverTheLastMinute) {
    RateLimit limit(2);
    const auto start = RateLimit::Clock::time_point() + std::chrono::hours(1);
    struct Step {
        const char* address;
        int second;
        bool allowed;
    };
    const Step steps[] = {
        {"10.0.0.1", 0, true},    {"10.0.0.1", 10, true},
        {"10.0.0.1", 20, false},  // the third in a minute
        {"10.0.0.2", 20, true},   // another address counts on its own
        {"10.0.0.1", 59, false},  // a refused request is not counted, the first still is
        {"10.0.0.1", 60, true},   // the first has left the minute
        {"10.0.0.1", 61, false},  // the second (at 10) has not
        {"10.0.0.1", 200, true},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(limit.Allow(step.address, start + std::chrono::seconds(step.second)), step.allowed)
            << step.address << " at " << step.second << " s";
    }
}

// The table holds only senders of the last minute or two, however many came before.
TEST(RateLimit, ForgetsSendersQuietForAMinute) {
    RateLimit limit(2);
    const auto start = RateLimit::Clock::time_point() + std::chrono::hours(1);
    for (int sender = 0; sender < 1000; ++sender) limit.Allow("10.0." + std::to_string(sender), start);
    EXPECT_EQ(limit.Senders(), 1000u);
    EXPECT_TRUE(limit.Allow("10.1.0.1", start + std::chrono::seconds(30)));
    EXPECT_TRUE(limit.Allow("10.1.0.1", start + std::chrono::seconds(121)));
    EXPECT_EQ(limit.Senders(), 1u);
    EXPECT_TRUE(limit.Allow("10.0.0", start + std::chrono::seconds(121))) << "a forgotten sender starts afresh";
}

}  // namespace
