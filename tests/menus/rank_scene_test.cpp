/*
 * Drives the ranking scene through single frames of made-up input and checks the letters, the file
 * on disk, the scene returned and the pixels drawn. A scene made with a time and a character value
 * starts in name entry; a confirm there puts the row in its place, writes the file if the time is
 * fast enough, and turns the same scene into the table. One made without arguments is the table
 * from the start and writes nothing. Input is set by Frame before each update, and update returns
 * the scene to run next: itself to stay, or a new one that the test must delete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menus/rank_scene.h"
#include "menus/title_scene.h"
#include "os/language.h"
#include "scene_services/settings_files.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/png_files.h"
#include "tests/support/text_draws.h"

namespace {

namespace fs = std::filesystem;

// Five full rows of name, time in frames and character value, fastest first. A table saved
// unchanged would give these same bytes, which is why the saving test below brings a looser text
// of its own.
const char* const StoredText = "AAA 100 0\nBBB 200 1\nCCC 300 2\nDDD 400 3\nEEE 500 4\n";

class RankSceneTest : public MenuFixture {
protected:
    // Tests that need other rows overwrite or remove this file before they make their scene.
    void SetUp() override {
        MenuFixture::SetUp();
        folder.WriteFile(UserFile(RankingName), StoredText);
    }
};

// The length is given because the letters are an array of fixed size, not to be relied on for a
// closing zero.
std::string Letters(const RankScene& rank) { return std::string(rank.letters, RankingNameLength); }

// Each case is one update from a given state. Letters and cursor both wrap, opposite presses
// cancel out, and the letter changes before the cursor moves: down with right on AAA gives BAA
// with the cursor on 1, not ABA.
TEST_F(RankSceneTest, NameEntryStepsLettersAndCursorWithWrap) {
    struct Case {
        const char* name;
        const char* lettersBefore;
        int cursorBefore;
        std::vector<int> pressed;
        int padNow;  // up 1, right 2, down 4, left 8, attack 16
        const char* lettersAfter;
        int cursorAfter;
    };
    const Case cases[] = {
        {"up on A gives Z", "AAA", 0, {VK_UP}, 0, "ZAA", 0},
        {"down on Z gives A", "AZA", 1, {VK_DOWN}, 0, "AAA", 1},
        {"down steps forward", "AAC", 2, {VK_DOWN}, 0, "AAD", 2},
        {"up and down together leave the letter", "MMM", 1, {VK_UP, VK_DOWN}, 0, "MMM", 1},
        {"left on the first selects the third", "AAA", 0, {VK_LEFT}, 0, "AAA", 2},
        {"right on the third selects the first", "AAA", 2, {VK_RIGHT}, 0, "AAA", 0},
        {"the letter changes before the cursor moves", "AAA", 0, {VK_DOWN, VK_RIGHT}, 0, "BAA", 1},
        {"the pad's up steps back", "AAA", 0, {}, 1, "ZAA", 0},
        {"the pad's down steps forward", "AAA", 1, {}, 4, "ABA", 1},
        {"the pad's right moves the cursor", "AAA", 2, {}, 2, "AAA", 0},
        {"the pad's left moves the cursor", "AAA", 0, {}, 8, "AAA", 2},
        {"the pad and the arrow for one step step once", "AAA", 0, {VK_UP}, 1, "ZAA", 0},
        {"Return does nothing", "AAA", 0, {VK_RETURN}, 0, "AAA", 0},
        {"Escape does nothing: leaving would lose the row", "AAA", 0, {VK_ESCAPE}, 0, "AAA", 0},
        {"nor does the pad's Back", "AAA", 0, {}, GiveUpPadBit, "AAA", 0},
    };
    // Gives each action a bit of its own in action order, which is what makes up 1, right 2, down
    // 4, left 8 and attack 16 in the cases.
    for (int action = 0; action < PadBindingCount; ++action) PadBindings[action] = 1 << action;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RankScene rank(1000, 3);
        std::copy(c.lettersBefore, c.lettersBefore + RankingNameLength, rank.letters);
        rank.cursor = c.cursorBefore;
        Frame(c.pressed, {}, c.padNow);
        // Getting the same scene back means name entry goes on.
        EXPECT_EQ(rank.update(nullptr), &rank);
        EXPECT_EQ(Letters(rank), c.lettersAfter);
        EXPECT_EQ(rank.cursor, c.cursorAfter);
        EXPECT_TRUE(rank.InNameEntry());
        // Stepping must not touch the file; only a confirm may write it.
        EXPECT_EQ(folder.ReadFile(UserFile(RankingName)), StoredText);
    }
}

// The arrow counts before the confirm in the same frame: up turns AAA into ZAA, and ZAA is what is
// saved. Were the confirm handled first, the last step a player makes would be lost.
TEST_F(RankSceneTest, ZOrThePadsAttackSavesTheNameWithThisFramesArrowAndShowsTheTable) {
    // Loosely spaced, so that any rewrite shows in the bytes.
    const char* const loose = "AAA  100 0\nBBB 200 1\nCCC 300 2\nDDD 400 3\nEEE 500 4";
    struct Case {
        const char* name;
        int time;
        std::vector<int> pressed;
        int padNow;  // attack bound to 16
        const char* file;
    };
    // 150 goes between 100 and 200, the rows below move down and EEE drops off the end. 300 goes
    // above the stored 300, so the later of two equal times ranks higher. 501 is slower than the
    // last row's 500, so no row changes.
    const Case cases[] = {
        {"a new best", 150, {VK_UP, 'Z'}, 0, "AAA 100 0\nZAA 150 6\nBBB 200 1\nCCC 300 2\nDDD 400 3\n"},
        {"equal to a stored time goes above it, saved by the pad", 300, {VK_UP}, 16,
         "AAA 100 0\nBBB 200 1\nZAA 300 6\nCCC 300 2\nDDD 400 3\n"},
        {"too slow: the table comes up unchanged and nothing is written", 501, {'Z'}, 0, loose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the case before may have saved over it.
        folder.WriteFile(UserFile(RankingName), loose);
        RankScene rank(c.time, 6);
        PadBindings[ActionAttack] = 16;
        Frame(c.pressed, {}, c.padNow);
        EXPECT_EQ(rank.update(nullptr), &rank);
        EXPECT_FALSE(rank.InNameEntry());
        EXPECT_EQ(folder.ReadFile(UserFile(RankingName)), c.file);
        // The rows in memory must match what the file now reads as, so the table shown after a
        // save is the one the next visit will load.
        const RankingRows expected = ReadRankingFile();
        for (int row = 0; row < RankingRowCount; ++row) {
            EXPECT_STREQ(rank.rows.names[row], expected.names[row]);
            EXPECT_EQ(rank.rows.times[row], expected.times[row]);
        }
    }
}

// A missing file counts as five empty rows. An empty row holds the largest int as its time, so
// 4000 frames sorts ahead of it and takes the first place, and the other four are written out as
// empty rows.
TEST_F(RankSceneTest, ANameIsSavedEvenWithoutAFileAndTheRestStayEmpty) {
    fs::remove(UserFile(RankingName));
    RankScene rank(4000, 2);
    Frame({'Z'});
    rank.update(nullptr);
    EXPECT_EQ(folder.ReadFile(UserFile(RankingName)),
              "AAA 4000 2\n--- 2147483647 -1\n--- 2147483647 -1\n--- 2147483647 -1\n--- 2147483647 -1\n");
}

TEST_F(RankSceneTest, TheTableNeedsANewPressAfterTheNameIsSaved) {
    RankScene rank(150, 0);
    Frame({'Z'});
    EXPECT_EQ(rank.update(nullptr), &rank);  // the press that leaves the results is gone by now
    ASSERT_FALSE(rank.InNameEntry());
    // Z is still down from the save but not newly pressed. If a held key counted, the table would
    // vanish one frame after it appeared.
    Frame({}, {'Z'});
    EXPECT_EQ(rank.update(nullptr), &rank);
    Frame({});
    EXPECT_EQ(rank.update(nullptr), &rank);
    // Only after the release in the frame before does Z count as a new press, and the table gives
    // way to the title.
    Frame({'Z'});
    Scenes* next = rank.update(nullptr);
    EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
    delete next;
}

TEST_F(RankSceneTest, TheTableFromTheTitleTakesNoName) {
    PadBindings[ActionAttack] = 16;
    struct Case {
        const char* name;
        std::vector<int> pressed;
        int padNow;
        bool leaves;
    };
    const Case cases[] = {
        {"arrows do nothing", {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}, 0, false},
        {"Return", {VK_RETURN}, 0, true},
        {"Z", {'Z'}, 0, true},
        {"pad attack", {}, 16, true},
        {"Escape", {VK_ESCAPE}, 0, true},
        {"pad Back", {}, GiveUpPadBit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RankScene rank;
        // These two marks are what tell a scene opened as a table from one with a row waiting to
        // be saved.
        EXPECT_EQ(rank.pendingTime, RankTableMode);
        EXPECT_EQ(rank.pendingCharacterValue, NoCharacter);
        Frame(c.pressed, {}, c.padNow);
        Scenes* next = rank.update(nullptr);
        EXPECT_EQ(Letters(rank), "AAA");
        EXPECT_EQ(folder.ReadFile(UserFile(RankingName)), StoredText);
        if (c.leaves) {
            EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
            // If the scene wrongly stays, next is the local rank, which must not be deleted.
            if (next != &rank) delete next;
        } else {
            EXPECT_EQ(next, &rank);
        }
    }
}

// Every visit creates the big font; the scene must give it back, or the kit's fonts run out.
TEST_F(RankSceneTest, RepeatedVisitsNeverRunOutOfFonts) {
    // Twice the limit, so losing even one font per visit would use them all up before the loop
    // ends and give a handle of -1.
    for (int visit = 0; visit < 2 * FontLimit; ++visit) {
        RankScene rank;
        ASSERT_NE(rank.bigFont, -1) << "visit " << visit;
    }
}

TEST_F(RankSceneTest, EndingReleasesEveryImageTheKitHolds) {
    folder.WriteFile("img/other.png", fixtures::SolidPng(4, 4, 0xFFFFFFFF));
    folder.WriteFile("img/penguin1.png", fixtures::SolidPng(4, 4, 0xFFFFFFFF));
    // Loaded by the test and not by the scene, to show that the scene's end releases images it
    // never loaded itself.
    const int other = GfxLoadImage("img/other.png", 0);
    ASSERT_NE(other, -1);
    // Made with new so that it can be ended before the sizes are asked for.
    auto* rank = new RankScene();
    const int penguin = rank->characterPictures[0];
    // Without this a picture that never loaded would also give -1 below, and the test would pass
    // for nothing.
    ASSERT_NE(penguin, -1);
    delete rank;
    int width = 0, height = 0;
    EXPECT_EQ(GfxGetImageSize(other, &width, &height), -1);
    EXPECT_EQ(GfxGetImageSize(penguin, &width, &height), -1);
}

// Pictures in their own colours, so the screen tells which was drawn.
TEST_F(RankSceneTest, TheTableShowsAPictureOnlyForACharacterValueThatHasOne) {
    // The colour is red, green, blue, alpha from the high byte down: red 0, green 0x80, and the
    // picture's number as blue. Character 11 gets penguin12 with blue 12, so a picture off by one
    // shows as a wrong colour.
    for (int character = 0; character < RankingCharacterCount; ++character) {
        folder.WriteFile("img/penguin" + std::to_string(character + 1) + ".png",
                         fixtures::SolidPng(32, 32, 0x00800000u | (static_cast<uint32_t>(character + 1) << 8) | 0xFF));
    }
    // Covers the first and last values with a picture and the nearest ones outside on both sides.
    // The fifth row is left out and so is empty.
    folder.WriteFile(UserFile(RankingName), "AAA 100 0\nBBB 200 11\nCCC 300 12\nDDD 400 -1\n");
    RankScene rank;
    ClearScreen(GfxColor(0, 0, 0));
    rank.draw();
    struct Case {
        const char* name;
        int row;
        int colour;  // at the picture's place; black: none drawn
    };
    const Case cases[] = {
        {"character 0 wears penguin1", 0, GfxColor(0, 0x80, 1)},
        {"character 11 wears penguin12", 1, GfxColor(0, 0x80, 12)},
        {"character 12 has no picture", 2, GfxColor(0, 0, 0)},
        {"character -1 has no picture", 3, GfxColor(0, 0, 0)},
        {"an empty row has no picture", 4, GfxColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are 100 pixels apart, so row 2 is sampled at y 436, a point that a drawn picture
        // covers.
        EXPECT_EQ(GfxGetPixel(416, 200 + 100 * c.row + 36), c.colour);
    }
}

// The letter being chosen is yellow over a yellow bar on every draw, the others white: it never reads as dimmed.
TEST_F(RankSceneTest, TheChosenLetterStandsOutOnEveryDraw) {
    RankScene rank(1000, 0);
    rank.cursor = 1;
    const int white = GfxColor(255, 255, 255);
    const int yellow = GfxColor(255, 255, 0);
    // Nothing updates between the draws, so a highlight that blinked or faded by counting draws
    // would be caught within the eight.
    for (int draw = 1; draw <= 8; ++draw) {
        SCOPED_TRACE(testing::Message() << "draw " << draw);
        ClearScreen(GfxColor(0, 0, 0));
        rank.draw();
        EXPECT_GT(CountPixels(530, 300, 600, 400, yellow), 0);
        EXPECT_EQ(CountPixels(530, 300, 600, 400, white), 0);
        EXPECT_GT(CountPixels(530, 400, 580, 406, yellow), 0) << "the bar under it";
        EXPECT_GT(CountPixels(460, 300, 530, 400, white), 0);
        // Reaches down to 420 to take in the bar's height as well: neither yellow letter nor
        // yellow bar may spill to the left.
        EXPECT_EQ(CountPixels(460, 300, 530, 420, yellow), 0);
    }
}

// Each row of the table shows its rank left of its name.
TEST_F(RankSceneTest, TheTableNumbersItsRows) {
    RankScene rank;
    ClearScreen(GfxColor(0, 0, 0));
    rank.draw();
    const int pale = GfxColor(160, 190, 230);
    for (int row = 0; row < RankingRowCount; ++row) {
        // A strip left of the names, as high as one row. It asks only for some ink in the rank's
        // colour, not for the right digit.
        EXPECT_GT(CountPixels(8, 200 + 100 * row, 70, 300 + 100 * row, pale), 0) << "row " << row;
    }
}

// Under the rows the table shows the player's three best stages added up, dashes until each stage has a best,
// in both languages.
TEST_F(RankSceneTest, TheTableShowsTheSumOfTheBestStages) {
    // The bests are in frames, 60 to the second: 1000 + 2000 + 3000 = 6000 frames, or 100.00. A
    // stored 0 means that stage has no best yet, and one such stage turns the whole sum to dashes.
    const struct {
        const char* bests;  // nullptr: no file
        const char* language;
        const char* line;
    } cases[] = {
        {"1000,2000,3000", Japanese, "ベスト区間の合計 100.00"},
        {"1000,2000,3000", English, "Sum of best stages 100.00"},
        {"1000,0,3000", English, "Sum of best stages --.--"},
        {nullptr, Japanese, "ベスト区間の合計 --.--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(UseLanguage(c.language));
        if (c.bests != nullptr) folder.WriteFile(UserFile(StageBestsName), c.bests);
        // Removes what the case before wrote, or the old bests would still be summed.
        if (c.bests == nullptr) fs::remove(folder.Path() / UserFile(StageBestsName));
        RankScene rank;
        TextDrawRecorder recorder;
        rank.draw();
        bool shown = false;
        for (const DrawnText& drawn : TextDrawRecorder::Drawn()) {
            if (drawn.text != c.line) continue;
            shown = true;
            // Finding the text is not enough: the font must have all its glyphs, and the line must
            // end within 1000 pixels across.
            EXPECT_EQ(drawn.missingGlyphs, 0);
            for (const TxtGlyphBox& box : drawn.boxes) EXPECT_LE(box.right, 1000);
        }
        EXPECT_TRUE(shown);
    }
    UseLanguage(Japanese);
}

}  // namespace
