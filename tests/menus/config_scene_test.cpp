/*
 * Runs the settings screen frame by frame over its volume rows, its cursor and its ways out,
 * checking the percents, the scene that update returns and the text of the volume file. A test
 * writes the file, builds the scene, sets the cursor if needed, feeds a frame of input and then
 * calls update, which works from what was set before it. Update returns the scene itself to stay,
 * or a new scene that the caller must delete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menus/config_scene.h"
#include "menus/key_con_scene.h"
#include "menus/title_scene.h"
#include "scene_services/settings_files.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

class ConfigSceneTest : public MenuFixture {};

TEST_F(ConfigSceneTest, HeldArrowsStepTheVolumeUnderTheCursorAndClampIt) {
    struct Case {
        const char* name;
        const char* file;
        int cursor;
        std::vector<int> held;  // held over every frame
        int padHeld;            // right bound to 4, left to 2
        int frames;
        int music, effect;
    };
    // Right caps the value at 100 and left stops it at 0, each applying its own limit alone: 150
    // drops to 100 on right but only to 149 on left. With both held, right acts first, so 50 goes
    // to 51 and back, while 100 stays at 100 and then drops to 99. The two extremes of int must
    // reach the limit without the step overflowing.
    const Case cases[] = {
        {"right on BGM at 99 reaches 100 and stays", "99,50", ConfigRowMusic, {VK_RIGHT}, 0, 3, 100, 50},
        {"left on SE at 0 stays at 0", "50,0", ConfigRowEffect, {VK_LEFT}, 0, 2, 50, 0},
        {"one percent a frame", "10,10", ConfigRowEffect, {VK_RIGHT}, 0, 25, 10, 35},
        {"right on OK changes nothing", "50,50", ConfigRowOk, {VK_RIGHT}, 0, 1, 50, 50},
        {"both held stay", "50,50", ConfigRowMusic, {VK_RIGHT, VK_LEFT}, 0, 1, 50, 50},
        {"both held at 100 drop to 99", "100,50", ConfigRowMusic, {VK_RIGHT, VK_LEFT}, 0, 1, 99, 50},
        {"150 from the file comes down to 100 on right", "150,50", ConfigRowMusic, {VK_RIGHT}, 0, 1, 100, 50},
        {"150 from the file steps to 149 on left", "150,50", ConfigRowMusic, {VK_LEFT}, 0, 1, 149, 50},
        {"the largest int steps down to 100 on right", "2147483647,50", ConfigRowMusic, {VK_RIGHT}, 0, 1, 100, 50},
        {"the smallest int steps up to 0 on left", "50,-2147483648", ConfigRowEffect, {VK_LEFT}, 0, 1, 50, 0},
        {"pad left held", "50,50", ConfigRowEffect, {}, 2, 4, 50, 46},
        {"key and pad together step once", "50,50", ConfigRowMusic, {VK_RIGHT}, 4, 1, 51, 50},
        {"missing file starts at full volume", nullptr, ConfigRowMusic, {VK_LEFT}, 0, 1, 99, 100},
    };
    PadBindings[ActionRight] = 4;
    PadBindings[ActionLeft] = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, so that a null file text leaves it missing and not holding the
        // numbers of the case before.
        fs::remove(UserFile(SoundVolumeName));
        if (c.file != nullptr) folder.WriteFile(UserFile(SoundVolumeName), c.file);
        ConfigScene config;
        config.cursor = c.cursor;
        for (int frame = 0; frame < c.frames; ++frame) {
            // No key is newly pressed in these frames, so the steps come from holding: 25 frames
            // take 10 to 35.
            Frame({}, c.held, c.padHeld, c.padHeld);
            ASSERT_EQ(config.update(nullptr), &config);
        }
        EXPECT_EQ(config.musicPercent, c.music);
        EXPECT_EQ(config.effectPercent, c.effect);
    }
}

TEST_F(ConfigSceneTest, CursorWrapsAndConfirmActsOnTheRow) {
    enum class Leads { Stays, KeyConfig, Title };
    struct Case {
        const char* name;
        int cursor;
        std::vector<int> pressed;
        std::vector<int> held;
        int padNow;  // attack bound to 16, up to 8
        Leads leads;
        // Compared where the scene stays; -1 fills the place in the cases that leave it.
        int cursorAfter;
        const char* fileAfter;
    };
    // The file starts as " 40,90": a rewrite shows as the text without the blank.
    const Case cases[] = {
        {"up on BGM selects cancel", ConfigRowMusic, {VK_UP}, {}, 0, Leads::Stays, ConfigRowCancel, " 40,90"},
        {"down on cancel selects BGM", ConfigRowCancel, {VK_DOWN}, {}, 0, Leads::Stays, ConfigRowMusic, " 40,90"},
        {"pad up", ConfigRowOk, {}, {}, 8, Leads::Stays, ConfigRowRankingServer, " 40,90"},
        {"confirm on BGM does nothing", ConfigRowMusic, {VK_RETURN}, {}, 0, Leads::Stays, ConfigRowMusic, " 40,90"},
        {"key configuration saves nothing", ConfigRowKeyConfig, {'Z'}, {}, 0, Leads::KeyConfig, -1, " 40,90"},
        {"OK writes the numbers even unchanged", ConfigRowOk, {VK_RETURN}, {}, 0, Leads::Title, -1, "40,90"},
        {"OK by the pad", ConfigRowOk, {}, {}, 16, Leads::Title, -1, "40,90"},
        {"down then confirm in one frame chooses cancel", ConfigRowOk, {VK_DOWN, VK_RETURN}, {}, 0, Leads::Title,
         -1, " 40,90"},
        {"cancel writes nothing", ConfigRowCancel, {'Z'}, {}, 0, Leads::Title, -1, " 40,90"},
        {"a held confirm does nothing", ConfigRowOk, {}, {VK_RETURN}, 0, Leads::Stays, ConfigRowOk, " 40,90"},
        {"Escape cancels on any row", ConfigRowMusic, {VK_ESCAPE}, {}, 0, Leads::Title, -1, " 40,90"},
        {"the pad's Back cancels", ConfigRowOk, {}, {}, GiveUpPadBit, Leads::Title, -1, " 40,90"},
        {"a held Escape does nothing", ConfigRowMusic, {}, {VK_ESCAPE}, 0, Leads::Stays, ConfigRowMusic, " 40,90"},
    };
    // Attack serves as confirm on this screen, which the case of OK by the pad relies on. The
    // pad's Back has a bit of its own and needs no binding here.
    PadBindings[ActionAttack] = 16;
    PadBindings[ActionUp] = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile(UserFile(SoundVolumeName), " 40,90");
        ConfigScene config;
        config.cursor = c.cursor;
        // Within one update the cursor moves before the confirm acts. Down and Return together on
        // OK therefore choose cancel, and the file keeps its blank.
        Frame(c.pressed, c.held, c.padNow);
        Scenes* next = config.update(nullptr);
        switch (c.leads) {
            case Leads::Stays:
                EXPECT_EQ(next, &config);
                EXPECT_EQ(config.cursor, c.cursorAfter);
                break;
            case Leads::KeyConfig:
                EXPECT_NE(dynamic_cast<KeyConScene*>(next), nullptr);
                break;
            case Leads::Title:
                EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
                break;
        }
        // The scene under test is on the stack, so it is spared when the screen stays.
        if (next != &config) delete next;
        EXPECT_EQ(folder.ReadFile(UserFile(SoundVolumeName)), c.fileAfter);
    }
}

// Confirm has no action on a volume row, and it must not swallow the held arrow either: 40 becomes
// 41. The cursor is not set, so this also relies on the scene starting on BGM.
TEST_F(ConfigSceneTest, ConfirmOnAVolumeRowStillStepsTheHeldDirection) {
    folder.WriteFile(UserFile(SoundVolumeName), "40,90");
    ConfigScene config;
    Frame({VK_RETURN}, {VK_RIGHT});
    EXPECT_EQ(config.update(nullptr), &config);
    EXPECT_EQ(config.musicPercent, 41);
}

TEST_F(ConfigSceneTest, OkThatCannotWriteStillReturnsToTheTitle) {
    folder.WriteFile(UserFile(SoundVolumeName), "40,90");
    ConfigScene config;
    config.cursor = ConfigRowOk;
    Frame({}, {});
    config.update(nullptr);
    // Set after the first update, because that one reads the file and would replace the 10 with
    // 40.
    config.musicPercent = 10;
    Frame({VK_RETURN});
    Scenes* next = nullptr;
    {
        // The limit lasts for this block alone, so it covers the write made by OK and is lifted
        // before the file is read back. A size of 1 is too small for "10,90".
        const FileSizeLimit fullDisk(1);
        next = config.update(nullptr);
    }
    EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
    delete next;
    // The old text must survive whole; a write that emptied the file before failing would lose
    // both percents.
    EXPECT_EQ(folder.ReadFile(UserFile(SoundVolumeName)), "40,90");
}

// The percents are not drawn until the first update has read them: a host may draw the scene before that.
TEST_F(ConfigSceneTest, PercentsAreDrawnOnlyOnceRead) {
    folder.WriteFile(UserFile(SoundVolumeName), "40,90");
    ConfigScene config;
    const int black = GfxColor(0, 0, 0);
    const int grey = GfxColor(128, 128, 128);
    config.draw();
    // Black is the colour of the selected row and grey that of the others, so both are counted to
    // show that neither percent is drawn in this area.
    EXPECT_EQ(CountPixels(400, 100, 600, 190, black) + CountPixels(400, 100, 600, 190, grey), 0);
    EXPECT_GT(CountPixels(100, 100, 300, 140, black), 0);  // the labels are there, BGM selected
    Frame({});
    config.update(nullptr);
    config.draw();
    // After the update, the BGM percent appears in black at the height of its label, and the SE
    // percent below it in grey, because the cursor is still on BGM.
    EXPECT_GT(CountPixels(400, 100, 600, 140, black), 0);
    EXPECT_GT(CountPixels(400, 150, 600, 190, grey), 0);
}

}  // namespace
