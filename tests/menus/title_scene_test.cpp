/*
 * Drives the title menu one update at a time with scripted keys and pad bits, and reads the
 * outcome from the scene that update returns: the title itself to stay, another scene to go on,
 * null to end. The cases build a fresh title, put the cursor on a row directly, and set the input
 * before the update. A new scene comes back as a raw pointer that the test must delete. The
 * remaining tests follow the title's picture, music and volumes from the first update to the
 * destructor, and count pixels of the drawn rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/config_scene.h"
#include "menus/practice_scene.h"
#include "menus/rank_scene.h"
#include "menus/title_scene.h"
#include "replay_screens/replay_list_scene.h"
#include "scene_services/input.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/png_files.h"
#include "tests/support/wav_files.h"

namespace {

class TitleSceneTest : public MenuFixture {};

// The cases fix the order of the rows: Practice comes right after Start, Config right before Rank,
// and Exit is last. Key and pad count as one press per action, so VK_DOWN with pad bit 1 moves
// from Start to Practice and no further.
TEST_F(TitleSceneTest, CursorMovesAndWrapsAtBothEnds) {
    struct Case {
        const char* name;
        int start;
        std::vector<int> keys;
        int padBits;  // newly set pad bits, with up bound to 8 and down to 1
        int cursor;
    };
    const Case cases[] = {
        {"down", TitleItemStart, {VK_DOWN}, 0, TitleItemPractice},
        {"up on Start selects Exit", TitleItemStart, {VK_UP}, 0, TitleItemExit},
        {"down on Exit selects Start", TitleItemExit, {VK_DOWN}, 0, TitleItemStart},
        {"up and down together cancel out", TitleItemRank, {VK_UP, VK_DOWN}, 0, TitleItemRank},
        {"pad up", TitleItemRank, {}, 8, TitleItemConfig},
        {"key and pad for one action move once", TitleItemStart, {VK_DOWN}, 1, TitleItemPractice},
        {"other keys do nothing", TitleItemConfig, {VK_LEFT, VK_RIGHT, 'X'}, 4, TitleItemConfig},
    };
    // Bindings are bit masks. The last case sets bit 4, which belongs to neither direction, and
    // the cursor must stay.
    PadBindings[ActionUp] = 8;
    PadBindings[ActionDown] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene title;
        title.cursor = c.start;
        Frame(c.keys);
        PadNow = c.padBits;
        // Moving the cursor never leaves the title, even when it wraps.
        EXPECT_EQ(title.update(nullptr), &title);
        EXPECT_EQ(title.cursor, c.cursor);
    }
}

// The move comes before the confirm within one update: up and Z on Start reach Exit first, so the
// update returns null instead of a game. Confirm needs a new press, while D only has to be down.
TEST_F(TitleSceneTest, ConfirmActsOnTheItemUnderTheCursorAfterTheMove) {
    struct Case {
        const char* name;
        int start;
        std::vector<int> pressed;
        std::vector<int> held;
        int padBits;  // newly set, attack bound to 16
        int expectedStage;  // -1: no game starts
        bool ends;
    };
    const Case cases[] = {
        {"Return on Start", TitleItemStart, {VK_RETURN}, {}, 0, 1, false},
        {"Z on Start with D held starts stage 0", TitleItemStart, {'Z'}, {'D'}, 0, 0, false},
        {"D pressed in the same frame counts as held", TitleItemStart, {VK_RETURN, 'D'}, {}, 0, 0, false},
        {"pad attack on Start", TitleItemStart, {}, {}, 16, 1, false},
        {"up and confirm on Start choose Exit", TitleItemStart, {VK_UP, 'Z'}, {}, 0, -1, true},
        {"confirm held from before does nothing", TitleItemExit, {}, {VK_RETURN}, 0, -1, false},
    };
    PadBindings[ActionAttack] = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene title;
        title.cursor = c.start;
        Frame(c.pressed, c.held);
        PadNow = c.padBits;
        Scenes* next = title.update(nullptr);
        if (c.ends) {
            EXPECT_EQ(next, nullptr);
        } else if (c.expectedStage < 0) {
            EXPECT_EQ(next, &title);
        } else {
            // The game runs inside a GameScene, so the stage is read from that host's child, not
            // from the returned scene.
            auto* host = dynamic_cast<GameScene*>(next);
            ASSERT_NE(host, nullptr);
            auto* game = dynamic_cast<GameActScene*>(host->childScene);
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->stageIndex, c.expectedStage);
            delete host;
        }
    }
}

TEST_F(TitleSceneTest, EachMenuRowOpensItsScreen) {
    struct Case {
        const char* name;
        int start;
        std::vector<int> pressed;
        // Looks at the scene's state as well as its type where the type alone does not settle
        // which screen opened.
        std::function<bool(Scenes*)> opened;
    };
    const Case cases[] = {
        {"down and confirm on Start choose Practice", TitleItemStart, {VK_DOWN, VK_RETURN},
         [](Scenes* next) {
             auto* practice = dynamic_cast<PracticeScene*>(next);
             return practice != nullptr && practice->runEnd == PracticeEnd::GivenUp;
         }},
        {"Replays", TitleItemReplays, {'Z'},
         [](Scenes* next) { return dynamic_cast<ReplayListScene*>(next) != nullptr; }},
        {"Config", TitleItemConfig, {'Z'}, [](Scenes* next) { return dynamic_cast<ConfigScene*>(next) != nullptr; }},
        {"Rank opens the table", TitleItemRank, {'Z'},
         [](Scenes* next) {
             auto* rank = dynamic_cast<RankScene*>(next);
             // RankScene serves both as the table and as the name entry; the menu must open the
             // former.
             return rank != nullptr && !rank->InNameEntry();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene title;
        title.cursor = c.start;
        Frame(c.pressed);
        Scenes* next = title.update(nullptr);
        EXPECT_NE(next, &title);
        // The title lives on the stack, so deleting it would be undefined behaviour. The failure
        // is already noted above.
        if (next == &title) continue;
        EXPECT_TRUE(c.opened(next));
        delete next;
    }
}

TEST_F(TitleSceneTest, FirstUpdateLoadsOnceAndReadsTheVolumes) {
    folder.WriteFile("data/soundvol.txt", "40,90");
    TitleScene title;
    // The constructor loads nothing; until the first update the picture handle is -1.
    EXPECT_FALSE(title.loaded);
    EXPECT_EQ(title.picture, -1);
    title.update(nullptr);
    EXPECT_TRUE(title.loaded);
    EXPECT_EQ(title.musicPercent, 40);
    EXPECT_EQ(title.effectPercent, 90);
    // Changed on disk between two updates, so a second read would show up as 10 instead of 40.
    folder.WriteFile("data/soundvol.txt", "10,10");
    title.update(nullptr);
    EXPECT_EQ(title.musicPercent, 40);
}

// Every visit to the title loads its picture and music anew, so leaving it must give both back to the kit.
TEST_F(TitleSceneTest, LeavingTheTitleReleasesItsPictureAndMusic) {
    folder.WriteFile("img/title.png", fixtures::SolidPng(4, 4, 0xFFFFFFFF));
    // WAV data under an .ogg name; the length check below shows that it loads all the same.
    folder.WriteFile("sound/penguinloop.ogg", fixtures::MakeWav(480));
    // Made with new so that the test decides when the destructor runs. The handles are copied out
    // first, since the title is gone when they are looked up again.
    auto* title = new TitleScene();
    title->update(nullptr);
    const int picture = title->picture;
    const int music = title->music;
    // Both handles must be good before the delete; otherwise the -1 expected afterwards would
    // prove nothing.
    ASSERT_EQ(GfxGetImageSize(picture, nullptr, nullptr), 0);
    ASSERT_GT(SndGetLength(music), 0);
    delete title;
    EXPECT_EQ(GfxGetImageSize(picture, nullptr, nullptr), -1);
    EXPECT_EQ(SndGetLength(music), -1);
}

// Menu rows at x 50 and y 495, 539, ... 715: the selected one black, the others grey, on the title picture.
TEST_F(TitleSceneTest, DrawShowsTheRowsWithTheSelectedOneBlack) {
    TitleScene title;
    title.cursor = TitleItemRank;
    // A white ground holds neither of the two colours counted below, so what is found comes from
    // the drawing.
    ClearScreen(GfxColor(255, 255, 255));
    title.draw();
    const int black = GfxColor(0, 0, 0);
    const int grey = GfxColor(128, 128, 128);
    for (int item = 0; item < TitleItemCount; ++item) {
        // Rows are 44 apart and 40 are counted, so a strip stays clear of the next row. Rank is
        // item 4: 495 + 176 = 671.
        const int top = 495 + 44 * item;
        const int blacks = CountPixels(50, top, 200, top + 40, black);
        const int greys = CountPixels(50, top, 200, top + 40, grey);
        SCOPED_TRACE(testing::Message() << "item " << item);
        // Comparing truth values checks both ways: the selected row has black and no grey, the
        // others grey and no black.
        EXPECT_EQ(blacks > 0, item == TitleItemRank);
        EXPECT_EQ(greys > 0, item != TitleItemRank);
    }
}

// A host draws the new title once before its first update: the old screen must not show through.
TEST_F(TitleSceneTest, DrawBeforeTheFirstUpdateCoversThePreviousScreen) {
    // A colour unlike the expected white, so a pixel the title failed to cover would give itself
    // away.
    ClearScreen(GfxColor(10, 20, 30));
    TitleScene title;
    title.draw();
    EXPECT_EQ(GfxGetPixel(500, 100), GfxColor(255, 255, 255));
    EXPECT_EQ(GfxGetPixel(999, 799), GfxColor(255, 255, 255));
}

}  // namespace
