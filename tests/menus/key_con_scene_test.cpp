#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "menus/key_con_scene.h"
#include "menus/title_scene.h"
#include "shell/settings_files.h"
#include "tests/menus/menu_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<int> Bindings() { return std::vector<int>(PadBindings, PadBindings + PadBindingCount); }
const std::vector<int> Defaults(std::begin(DefaultPadBindings), std::end(DefaultPadBindings));

class KeyConSceneTest : public MenuFixture {};

TEST_F(KeyConSceneTest, APadStateWithOneNewBitBindsTheRowUnderTheCursor) {
    struct Case {
        const char* name;
        int cursor;
        int padPrev, padNow;
        int expected;  // PadBindings[cursor] after, from 7
    };
    const Case cases[] = {
        {"button 3 alone on attack", ActionAttack, 0, 64, 64},
        {"a direction binds like a button", ActionUp, 0, 8, 8},
        {"a second button while one is held binds nothing", ActionEvolve, 16, 48, 7},
        {"two buttons at once bind nothing", ActionEvolve, 0, 48, 7},
        {"releasing one of two binds the one still held", ActionEvolve, 48, 16, 16},
        {"a button held on binds nothing more", ActionLeft, 64, 64, 7},
        {"releasing every button binds nothing", ActionLeft, 64, 0, 7},
        {"the highest pad bit", ActionSelectRight, 0, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int& binding : PadBindings) binding = 7;
        KeyConScene keyCon;
        keyCon.cursor = c.cursor;
        Frame({}, {}, c.padNow, c.padPrev);
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        EXPECT_EQ(PadBindings[c.cursor], c.expected);
        EXPECT_EQ(keyCon.cursor, c.cursor);
    }
}

TEST_F(KeyConSceneTest, PadPressesOnTheLastThreeRowsChangeNothing) {
    for (int row = KeyConRowDefaults; row < KeyConRowCount; ++row) {
        SCOPED_TRACE(row);
        for (int& binding : PadBindings) binding = 7;
        KeyConScene keyCon;
        keyCon.cursor = row;
        Frame({}, {}, 16);
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        EXPECT_EQ(Bindings(), std::vector<int>(PadBindingCount, 7));
    }
}

TEST_F(KeyConSceneTest, OnlyTheArrowKeysAndReturnWorkTheScreen) {
    struct Case {
        const char* name;
        int cursor;
        std::vector<int> pressed;
        int padNow;  // up bound to 8, attack to 16
        int cursorAfter;
    };
    const Case cases[] = {
        {"up on the first row selects cancel", 0, {VK_UP}, 0, KeyConRowCancel},
        {"down on cancel selects the first row", KeyConRowCancel, {VK_DOWN}, 0, 0},
        {"the pad does not move the cursor", KeyConRowOk, {}, 8, KeyConRowOk},
        {"Z does not confirm", KeyConRowOk, {'Z'}, 0, KeyConRowOk},
        {"the pad does not confirm", KeyConRowCancel, {}, 16, KeyConRowCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadBindings[ActionUp] = 8;
        PadBindings[ActionAttack] = 16;
        KeyConScene keyCon;
        keyCon.cursor = c.cursor;
        Frame(c.pressed, {}, c.padNow);
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        EXPECT_EQ(keyCon.cursor, c.cursorAfter);
    }
}

TEST_F(KeyConSceneTest, DefaultsThenOkOrCancel) {
    const std::vector<int> saved = {1, 2, 4, 8, 64, 128, 512, 2048, 0, 0, 0, 0};
    struct Case {
        const char* name;
        bool fileExists;
        int finalRow;
        std::vector<int> bindingsAfter;
        const char* fileAfter;  // nullptr: no file
    };
    const Case cases[] = {
        {"cancel puts the saved bindings back", true, KeyConRowCancel, saved, "1,2,4,8,64,128,512,2048,0,0,0,0"},
        {"cancel without a file keeps the defaults", false, KeyConRowCancel, Defaults, nullptr},
        {"OK saves the defaults", true, KeyConRowOk, Defaults, "8,4,1,2,16,32,256,1024,0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(UserFile(KeyConfigName));
        fs::create_directories("data");
        if (c.fileExists) folder.WriteFile(UserFile(KeyConfigName), "1,2,4,8,64,128,512,2048,0,0,0,0");
        for (int i = 0; i < PadBindingCount; ++i) PadBindings[i] = saved[i];
        KeyConScene keyCon;
        keyCon.cursor = KeyConRowDefaults;
        Frame({VK_RETURN});
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        EXPECT_EQ(Bindings(), Defaults);  // in force at once
        keyCon.cursor = c.finalRow;
        Scenes* next = keyCon.update(nullptr);  // Return is still newly down in the staged frame
        EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
        delete next;
        EXPECT_EQ(Bindings(), c.bindingsAfter);
        if (c.fileAfter == nullptr) {
            EXPECT_FALSE(fs::exists(UserFile(KeyConfigName)));
        } else {
            EXPECT_EQ(folder.ReadFile(UserFile(KeyConfigName)), c.fileAfter);
        }
    }
}

TEST(ButtonNumber, IsTheBitLengthOfTheBinding) {
    struct Case {
        const char* name;
        int binding;
        int number;
    };
    const Case cases[] = {
        {"unbound", 0, 0},       {"down", 1, 1},         {"up", 8, 4},
        {"button 1", 16, 5},     {"button 3", 64, 7},    {"button 7", 1024, 11},
        {"two bits", 48, 6},     {"highest bit", INT_MIN, 0}, {"negative", -1, 0},
        {"bit 30", 1 << 30, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ButtonNumber(c.binding), c.number);
    }
}

}  // namespace
