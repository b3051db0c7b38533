/*
 * Checks the results screen from the waiting picture through the rolling digits to the name entry.
 * The constructor adds up three stage times in frames and splits them into digits; the first
 * confirm starts a roll counter that update raises by one a frame. That counter alone decides
 * which rows draw shows, which digits have settled, when the differences to a raced run appear and
 * when a confirm may leave. Tests of drawing therefore set state and counter by hand, while tests
 * of input run update after each Frame.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "scene_services/race_reference.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/mix_peak.h"
#include "tests/support/text_draws.h"
#include "tests/support/wav_files.h"

namespace {

class ResultSceneTest : public MenuFixture {
protected:
    // One pixel of pure white counts as ink, so callers clear the screen first and pick boxes that
    // hold a single digit or nothing.
    static bool WhiteIn(int x0, int y0, int x1, int y1) {
        return CountPixels(x0, y0, x1, y1, GfxColor(255, 255, 255)) > 0;
    }
};

// Filled with -1, which no digit can be, so a place that TimeDigits leaves unwritten shows up as a
// difference.
std::vector<int> Digits(int frames, int count) {
    std::vector<int> digits(count, -1);
    TimeDigits(frames, digits.data(), count);
    return digits;
}

// Times are in frames, 60 to the second, and the last two digits are hundredths: 3723 / 60 =
// 62.05. The 69 frame case pins the exact arithmetic: whole-number maths, 6900 / 60, would give
// 115 and fail here. At 60090 frames the five places hold 001.50, as there is no room for the
// thousands.
TEST(TimeDigits, AreTruncatedHundredthsWithTheHigherDigitsDropped) {
    struct Case {
        const char* name;
        int frames;
        int count;
        std::vector<int> digits;
    };
    const Case cases[] = {
        {"0 frames", 0, StageDigitCount, {0, 0, 0, 0, 0}},
        {"62.05 s", 3723, StageDigitCount, {0, 6, 2, 0, 5}},
        {"1 frame truncates to 0.01", 1, StageDigitCount, {0, 0, 0, 0, 1}},
        {"69 frames are 1.15 s exactly but show 1.14", 69, StageDigitCount, {0, 0, 1, 1, 4}},
        {"1001.5 s keeps only the lower three digits of the seconds", 60090, StageDigitCount, {0, 0, 1, 5, 0}},
        {"a 1000 s total keeps its thousands", 60000, TotalDigitCount, {1, 0, 0, 0, 0, 0}},
        {"a 9.5 s total", 570, TotalDigitCount, {0, 0, 0, 9, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Digits(c.frames, c.count), c.digits);
    }
}

TEST_F(ResultSceneTest, ConstructionSumsTheStagesIntoTheTotal) {
    // 3723 + 69 + 60090 = 63882. The total is split from the summed frames, not from the stages'
    // digits, which have already lost fractions and, for the third stage, the thousands.
    ResultScene result(3723, 69, 60090, 4);
    EXPECT_EQ(result.totalFrames, 63882);
    EXPECT_EQ(std::vector<int>(result.stageDigits[1], result.stageDigits[1] + StageDigitCount),
              Digits(69, StageDigitCount));
    EXPECT_EQ(std::vector<int>(result.totalDigits, result.totalDigits + TotalDigitCount),
              Digits(63882, TotalDigitCount));
    EXPECT_EQ(result.state, ResultWaiting);
    EXPECT_EQ(result.characterValue, 4);
}

// confirm: 'n' none, 'p' newly pressed, 'h' held from the frame before.
struct Step {
    char confirm;
    // How many frames in a row get this same input.
    int frames;
};

// The first confirm sets the counter to 1 and each later update adds 1, so 348 idle frames bring
// it to 349. The next confirm is judged against that 349, is refused, and the counter goes on to
// 350. With 349 idle frames the confirm meets 350 and leaves. Holding the key gives 1 + 1000 =
// 1001 and no exit.
TEST_F(ResultSceneTest, AConfirmLeavesOnceTheRollHasRun350Frames) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int counterAfter;  // -1: the last frame left for the ranking
    };
    const Case cases[] = {
        {"nothing happens before the first confirm", {{'n', 400}}, 0},
        {"the first confirm starts the roll at 1", {{'p', 1}}, 1},
        {"a confirm at 349 does nothing", {{'p', 1}, {'n', 348}, {'p', 1}}, 350},
        {"a confirm at 350 leaves", {{'p', 1}, {'n', 349}, {'p', 1}}, -1},
        {"a confirm long after leaves", {{'p', 1}, {'n', 1000}, {'p', 1}}, -1},
        {"a confirm held since the first press never leaves", {{'p', 1}, {'h', 1000}}, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultScene result(100, 200, 300, 7);
        Scenes* last = &result;
        for (const Step& step : c.steps) {
            for (int frame = 0; frame < step.frames; ++frame) {
                // Stops the case if an earlier frame already left, since last would then be
                // another scene and a further update of the old one would hide it.
                ASSERT_EQ(last, &result);
                if (step.confirm == 'p') Frame({'Z'});
                if (step.confirm == 'h') Frame({}, {'Z'});
                if (step.confirm == 'n') Frame({});
                last = result.update(nullptr);
            }
        }
        if (c.counterAfter < 0) {
            auto* rank = dynamic_cast<RankScene*>(last);
            ASSERT_NE(rank, nullptr);
            EXPECT_TRUE(rank->InNameEntry());
            // 100 + 200 + 300: the total goes on as the time to be ranked.
            EXPECT_EQ(rank->pendingTime, 600);
            EXPECT_EQ(rank->pendingCharacterValue, 7);
            delete rank;
        } else {
            EXPECT_EQ(last, &result);
            EXPECT_EQ(result.rollCounter, c.counterAfter);
        }
    }
}

// The drum roll starts with the roll and may still sound on the name entry; its handle goes with the scene,
// so the kit frees it once it has played and a finished game leaves no sound behind.
TEST_F(ResultSceneTest, TheDrumRollPlaysOnPastTheSceneAndIsLetGoWithIt) {
    // Must be in place before the scene is made, because its handle is checked before any update.
    folder.WriteFile("sound/dramrole.wav", fixtures::MakeWav(4800));
    auto* result = new ResultScene(100, 200, 300, 7);
    const int drumRoll = result->drumRoll;
    // Shows that the sound really loaded; the -1 after the delete then means the handle was let
    // go.
    ASSERT_GE(SndGetLength(drumRoll), 4800);
    // Silence before the first confirm, so the sound heard at the end can only come from the roll.
    EXPECT_EQ(fixtures::PullPeak(480), 0);
    Frame({'Z'});
    result->update(nullptr);
    delete result;
    EXPECT_EQ(SndGetLength(drumRoll), -1);
    // The handle is gone, yet the mixer still plays: the sound is 4800 samples long and none of it
    // had been pulled before.
    EXPECT_GT(fixtures::PullPeak(480), 0);
}

TEST_F(ResultSceneTest, ThePadAndReturnConfirmToo) {
    PadBindings[ActionAttack] = 16;
    ResultScene result(100, 200, 300, 0);
    Frame({}, {}, 16);
    result.update(nullptr);
    EXPECT_EQ(result.state, ResultRolling);
    // Jumps to the first count that may be left, so that the next confirm tests the key and not
    // the wait.
    result.rollCounter = RollFramesBeforeLeaving;
    Frame({VK_RETURN});
    Scenes* next = result.update(nullptr);
    EXPECT_NE(dynamic_cast<RankScene*>(next), nullptr);
    delete next;
}

// Which digit places of a row show ink, by the row's y and the digits' x positions.
TEST_F(ResultSceneTest, SettledLeadingZerosOfTheTwoHighestDigitsAreHidden) {
    struct Case {
        const char* name;
        int stage1Frames;
        int stage3Frames;
        int counter;
        int y;
        std::vector<int> xs;
        std::vector<bool> inked;
    };
    // Digits stand 50 pixels apart, except for the 100 between 650 and 750 that leaves room for
    // the point. The total has one more place on the left.
    const std::vector<int> stageXs = {550, 600, 650, 750, 800};
    const std::vector<int> totalXs = {500, 550, 600, 650, 750, 800};
    // At 60 stage 1 has settled and is the only row; at 300 the total has settled too. A zero is
    // hidden only in the two highest places and only with nothing but zeros before it: 100.50
    // keeps its tens, and a total of 0009.50 shows as 09.50. At 121 stage 3 has just begun to
    // roll, so even its hundreds place shows.
    const Case cases[] = {
        {"0 frames settled: one 0 before the point", 0, 0, 60, 100, stageXs, {false, false, true, true, true}},
        {"unsettled digits always show", 0, 0, 5, 100, stageXs, {true, true, true, true, true}},
        {"100.5 s keeps its tens 0", 6030, 0, 60, 100, stageXs, {true, true, true, true, true}},
        {"62.05 s hides only its hundreds", 3723, 0, 60, 100, stageXs, {false, true, true, true, true}},
        {"1001.5 s shows 001.50 as 1.50", 60090, 0, 60, 100, stageXs, {false, false, true, true, true}},
        {"a 9.5 s total keeps its tens 0", 570, 0, 300, 600, totalXs, {false, false, true, true, true, true}},
        {"stage 3 is not shown before 121", 0, 3723, 120, 400, stageXs, {false, false, false, false, false}},
        {"stage 3 from 121 on", 0, 3723, 121, 400, stageXs, {true, true, true, true, true}},
        {"the total is not shown at 200", 3723, 0, 200, 600, totalXs, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultScene result(c.stage1Frames, 0, c.stage3Frames, 0);
        result.state = ResultRolling;
        result.rollCounter = c.counter;
        ClearScreen(GfxColor(0, 0, 0));
        result.draw();
        for (size_t digit = 0; digit < c.xs.size(); ++digit) {
            SCOPED_TRACE(testing::Message() << "digit at x " << c.xs[digit]);
            // The box is 40 wide in a pitch of 50, so a neighbour's ink is not counted.
            EXPECT_EQ(WhiteIn(c.xs[digit], c.y, c.xs[digit] + 40, c.y + 92), c.inked[digit]);
        }
    }
}

// A digit still rolling draws a random digit; one settles in the very frame the counter reaches its count.
// Stage 1's digits settle at 10, 20, 30, 40 and 50, and only its row shows before 61.
TEST_F(ResultSceneTest, EachDigitSettlesExactlyAtItsCount) {
    // One frame either side of the first and the last settling: at 9 all five digits roll, at 10
    // four are left, at 49 one, at 50 none.
    const struct {
        int counter;
        int rollingDigits;
    } rows[] = {{9, 5}, {10, 4}, {49, 1}, {50, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.counter);
        ResultScene result(3723, 0, 0, 0);
        result.state = ResultRolling;
        result.rollCounter = row.counter;
        // Counts the random numbers draw uses without looking inside it. From one seed, the number
        // that follows the draw must equal the number that follows rollingDigits calls made by
        // hand; one call more or less would shift the sequence.
        RndSeed(5);
        result.draw();
        const int afterDraw = RndUpTo(1000000);
        RndSeed(5);
        for (int draw = 0; draw < row.rollingDigits; ++draw) RndUpTo(9);
        EXPECT_EQ(afterDraw, RndUpTo(1000000));
    }
}

// All three times are set, so a row drawn before the first confirm would leave white digits.
TEST_F(ResultSceneTest, WaitingShowsTheStillPictureAndNoText) {
    ResultScene result(3723, 3723, 3723, 0);
    ClearScreen(GfxColor(0, 0, 0));
    result.draw();
    EXPECT_FALSE(WhiteIn(0, 0, 1000, 800));
}

// Racing a run, each row's difference to it shows once the row's digits have settled, the total's last; a game
// racing none shows no differences.
TEST_F(ResultSceneTest, EachSettledRowShowsItsDifferenceToTheRacedRun) {
    // Differences are in frames, shown as seconds and rounded: 1093 - 1000 = 93 is +1.55, 1900 -
    // 2000 = -100 is -1.67, and the total 5993 - 6000 = -7 is -0.12. Stage 1's comes at 50, when
    // its last digit settles, and the total's at 290, one frame after the third case.
    const struct {
        bool racing;
        int rollCounter;
        std::vector<std::string> splits;
    } cases[] = {
        {true, 49, {}},
        {true, 50, {"+1.55"}},
        {true, 289, {"+1.55", "-1.67", "±0.00"}},
        {true, 290, {"+1.55", "-1.67", "±0.00", "-0.12"}},
        {false, 400, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rollCounter);
        UseRaceReference(c.racing ? std::optional<RaceReference>(RaceReference{{1000, 2000, 3000}}) : std::nullopt);
        ResultScene result(1093, 1900, 3000, 0);
        result.state = ResultRolling;
        result.rollCounter = c.rollCounter;
        TextDrawRecorder recorder;
        result.draw();
        std::vector<std::string> splits;
        // Picks out the differences by their sign, so that the line of what to press, which is up
        // by 400, does not count as one.
        for (const DrawnText& drawn : TextDrawRecorder::Drawn()) {
            if (drawn.text.starts_with('+') || drawn.text.starts_with('-') || drawn.text.starts_with("±")) {
                splits.push_back(drawn.text);
            }
        }
        EXPECT_EQ(splits, c.splits);
    }
    UseRaceReference(std::nullopt);
}

}  // namespace
