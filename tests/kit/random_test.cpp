#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "kit/kit.h"

namespace {

// Expected values: MT19937's words for the seed (the first ones from 5489 are 3499211612, 581869302,
// 3890346734, ...), each scaled as (word * (n + 1)) >> 32.
struct DrawCase {
    const char* name;
    uint32_t seed;
    int n;
    std::vector<int> expected;
};

TEST(Random, SeededDrawsFollowMt19937ScaledToTheRange) {
    const DrawCase cases[] = {
        {"default seed, n 0", 5489u, 0, {0, 0, 0, 0, 0, 0}},
        {"default seed, coin", 5489u, 1, {1, 0, 1, 1, 0, 1}},
        {"default seed, n 9", 5489u, 9, {8, 1, 9, 8, 1, 9}},
        {"default seed, n 99", 5489u, 99, {81, 13, 90, 83, 12, 96}},
        {"default seed, widest range",
         5489u,
         INT_MAX,
         {1749605806, 290934651, 1945173367, 1793167292, 272702102, 2080627695}},
        {"seed 0, n 9", 0u, 9, {5, 5, 7, 8, 6, 8}},
        {"calendar-time seed, n 99", 1700000000u, 99, {23, 88, 36, 86, 67, 93}},
    };
    for (const DrawCase& row : cases) {
        SCOPED_TRACE(row.name);
        RndSeed(row.seed);
        std::vector<int> drawn;
        for (size_t i = 0; i < row.expected.size(); ++i) drawn.push_back(RndUpTo(row.n));
        EXPECT_EQ(drawn, row.expected);
    }
}

// The C++ standard fixes MT19937's 10000th word from the default seed at 4123659995; with n = INT_MAX the
// scaling halves it, so this checks both the generator and that every call draws exactly one word.
TEST(Random, TenThousandthDrawMatchesTheStandardsCheckValue) {
    RndSeed(5489u);
    int last = 0;
    for (int i = 0; i < 10000; ++i) last = RndUpTo(INT_MAX);
    EXPECT_EQ(last, static_cast<int>(4123659995u >> 1));
}

TEST(Random, ReseedingRepeatsTheSequenceAndDrawsStayInRange) {
    RndSeed(42u);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) first.push_back(RndUpTo(6));
    RndSeed(42u);
    std::vector<int> second;
    for (int i = 0; i < 1000; ++i) second.push_back(RndUpTo(6));
    EXPECT_EQ(first, second);

    std::vector<int> seen(7, 0);
    for (int value : first) {
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 6);
        ++seen[value];
    }
    for (int face = 0; face <= 6; ++face) EXPECT_GT(seen[face], 0) << "value " << face << " never drawn";
}

}  // namespace

// A replay starts from the generator's whole state, taken in the middle of a run: restored, the same words
// follow, and the draws are counted whatever seeded the generator.
TEST(Random, ASavedStateRepeatsTheDrawsThatFollowIt) {
    RndSeed(1700000000u);
    for (int i = 0; i < 700; ++i) RndUpTo(99);  // past a regeneration of the 624 words
    RndState saved{};
    ASSERT_EQ(RndGetState(&saved), 0);
    EXPECT_LE(saved.words[RndStateWordCount - 1], 624u);
    const uint64_t drawsBefore = RndDrawCount();
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) first.push_back(RndUpTo(INT_MAX));
    EXPECT_EQ(RndDrawCount() - drawsBefore, 1000u);

    RndSeed(5489u);
    ASSERT_EQ(RndSetState(saved), 0);
    std::vector<int> again;
    for (int i = 0; i < 1000; ++i) again.push_back(RndUpTo(INT_MAX));
    EXPECT_EQ(again, first);
    EXPECT_EQ(RndDrawCount() - drawsBefore, 2000u);
    RndUpTo(-1);
    EXPECT_EQ(RndDrawCount() - drawsBefore, 2000u);  // a negative range draws nothing
}

TEST(Random, AStatePastTheWordsIsRefusedAndChangesNothing) {
    RndSeed(5489u);
    RndState bad{};
    bad.words[RndStateWordCount - 1] = 625;
    EXPECT_EQ(RndSetState(bad), -1);
    EXPECT_EQ(RndUpTo(INT_MAX), 1749605806);  // still the default seed's first word
}
