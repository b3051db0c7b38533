/*
 * Drives the key and pad binding screen one staged frame at a time and compares the global binding
 * tables and the settings files with what should result. The tests set cursor, page and waitingRow
 * directly, call Frame, then update, which returns the screen itself or a new title. Edits go into
 * PadBindings and KeyBindings at once; OK writes them to the files and cancel reads the files
 * back. Because the tables are global, cases that depend on their contents set them again before
 * building the screen.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <vector>

#include "menus/key_con_scene.h"
#include "menus/pad_binding_label.h"
#include "menus/title_scene.h"
#include "scene_services/settings_files.h"
#include "tests/menus/menu_fixture.h"

namespace {

namespace fs = std::filesystem;

// Copies the whole table, so that one comparison also catches a change to a row that should have
// been left alone.
std::vector<int> Bindings() { return std::vector<int>(PadBindings, PadBindings + PadBindingCount); }
const std::vector<int> Defaults(std::begin(DefaultPadBindings), std::end(DefaultPadBindings));

class KeyConSceneTest : public MenuFixture {};

// A row binds when the pad state has changed and now consists of exactly one bit. That bit need
// not be newly down: going from 48 (16 and 32) to 16 binds 16, while going from 16 to 48 leaves
// two bits down and binds nothing. An unchanged state or an empty one binds nothing either.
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
        // 7 shares no bit with any pad state in the table, so no press here doubles as up, down or
        // attack, and a row still holding 7 was not bound.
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
        // A lone new bit, which would bind on a binding row, so the unchanged table shows that
        // these rows ignore it.
        Frame({}, {}, 16);
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        EXPECT_EQ(Bindings(), std::vector<int>(PadBindingCount, 7));
    }
}

// While no row waits, the pad's up, down and attack work the screen and any other single button
// binds the row under the cursor. While a row waits, those three are taken as its button like the
// rest. The keyboard moves with the arrows and confirms with Return, not with the attack key Z.
TEST_F(KeyConSceneTest, ArrowsAndReturnOrThePadsUpDownAndAttackWorkTheScreen) {
    constexpr int Up = 8, Down = 1, Attack = 16, Button3 = 64;
    struct Case {
        const char* name;
        int cursor;
        int waitingRow;
        std::vector<int> pressed;
        int padNow;
        int cursorAfter;
        int waitingRowAfter;
        bool leaves;
        int boundRow;  // the row whose binding changed to padNow, or -1
    };
    // The two waiting cases bind a value the row already has (8 onto 8, 16 onto 16), so the table
    // looks the same afterwards. What tells them from navigation is that the cursor stays and
    // waitingRow is cleared: as a move, up would have changed the cursor, and as a confirm, attack
    // would have left the row waiting.
    const Case cases[] = {
        {"up on the first row selects cancel", 0, NoWaitingRow, {VK_UP}, 0, KeyConRowCancel, NoWaitingRow, false, -1},
        {"down on cancel selects the first row", KeyConRowCancel, NoWaitingRow, {VK_DOWN}, 0, 0, NoWaitingRow, false,
         -1},
        {"Z does not confirm", KeyConRowOk, NoWaitingRow, {'Z'}, 0, KeyConRowOk, NoWaitingRow, false, -1},
        {"the pad's up moves the cursor and binds nothing", ActionDown, NoWaitingRow, {}, Up, ActionRight,
         NoWaitingRow, false, -1},
        {"the pad's down moves the cursor", KeyConRowOk, NoWaitingRow, {}, Down, KeyConRowCancel, NoWaitingRow, false,
         -1},
        {"the pad's attack confirms cancel", KeyConRowCancel, NoWaitingRow, {}, Attack, KeyConRowCancel, NoWaitingRow,
         true, -1},
        {"the pad's attack on a binding row waits for a button", ActionEvolve, NoWaitingRow, {}, Attack, ActionEvolve,
         ActionEvolve, false, -1},
        {"a waiting row takes the pad's up as its button", ActionUp, ActionUp, {}, Up, ActionUp, NoWaitingRow, false,
         ActionUp},
        {"a waiting row takes the attack too", ActionAttack, ActionAttack, {}, Attack, ActionAttack, NoWaitingRow,
         false, ActionAttack},
        {"another button binds the row under the cursor at once", ActionLeft, NoWaitingRow, {}, Button3, ActionLeft,
         NoWaitingRow, false, ActionLeft},
        {"an arrow moves on and the row stops waiting", ActionEvolve, ActionEvolve, {VK_DOWN}, 0, ActionSelectLeft,
         NoWaitingRow, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadBindings[ActionUp] = Up;
        PadBindings[ActionDown] = Down;
        PadBindings[ActionAttack] = Attack;
        // Taken anew for each case, since only three entries are reset above and the 64 bound to
        // ActionLeft carries over into the case after it.
        const std::vector<int> before = Bindings();
        KeyConScene keyCon;
        keyCon.cursor = c.cursor;
        keyCon.waitingRow = c.waitingRow;
        Frame(c.pressed, {}, c.padNow);
        std::unique_ptr<Scenes> next(keyCon.update(nullptr));
        // When update returns the screen itself, the pointer must let go of it, or the stack
        // object would be deleted. next is then null, which the check below reads as not having
        // left.
        if (next.get() == &keyCon) next.release();
        EXPECT_EQ(dynamic_cast<TitleScene*>(next.get()) != nullptr, c.leaves);
        EXPECT_EQ(keyCon.cursor, c.cursorAfter);
        EXPECT_EQ(keyCon.waitingRow, c.waitingRowAfter);
        std::vector<int> expected = before;
        if (c.boundRow >= 0) expected[c.boundRow] = c.padNow;
        EXPECT_EQ(Bindings(), expected);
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
    // Cancel goes back to the file, not to what was in force when the screen opened: without a
    // file there is nothing to read, so the defaults just chosen stay and the earlier values in
    // saved do not return.
    const Case cases[] = {
        {"cancel puts the saved bindings back", true, KeyConRowCancel, saved, "1,2,4,8,64,128,512,2048,0,0,0,0"},
        {"cancel without a file keeps the defaults", false, KeyConRowCancel, Defaults, nullptr},
        {"OK saves the defaults", true, KeyConRowOk, Defaults, "8,4,1,2,16,32,256,1024,0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a file behind, and the case without one depends on there
        // being none.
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

// The number is the position of the highest set bit counted from 1, so 16 (binary 10000) gives 5
// and 48 (110000) gives 6. Zero and negative values give 0, which covers INT_MIN, although the pad
// page can bind it. No kit or input is needed, hence a plain TEST.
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

namespace {

std::vector<int> Keys() { return std::vector<int>(KeyBindings.begin(), KeyBindings.end()); }
// Written out rather than copied from DefaultKeyBindings, so that the tests also pin the defaults
// themselves. The order is that of the Action indices: ActionAttack picks 'Z' and ActionEvolve
// picks 'C'.
const std::vector<int> DefaultKeys = {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, 'Z', 'C', 'A', 'S', 'P'};

// A key is refused when another action holds it or when it is fixed. The row's own key is accepted
// without change, and Escape or a pad press ends the waiting without binding. refusedFor names the
// holder only for a key taken by another action.
TEST_F(KeyConSceneTest, TheKeyboardPageBindsTheNextKeyAndRefusesOneThatWouldLeaveAnActionWithout) {
    // The code of the left Shift key alone. A press shows up both as this and as VK_SHIFT, and the
    // row has to store the general one so that either Shift works.
    constexpr int LeftShift = 0xA0;
    struct Case {
        const char* name;
        std::vector<int> pressed;  // in the frame after Return chose the attack row
        int padNow;
        int attackKey;  // after
        bool refused;
        int holder;  // the action a refused key is taken by; NoWaitingRow for a fixed key
    };
    const Case cases[] = {
        {"Space", {VK_SPACE}, 0, VK_SPACE, false, NoWaitingRow},
        {"the down arrow is taken", {VK_DOWN}, 0, 'Z', true, ActionDown},
        {"the evolve key is taken", {'C'}, 0, 'Z', true, ActionEvolve},
        {"the pause key is taken", {'P'}, 0, 'Z', true, ActionPause},
        {"Return stays fixed", {VK_RETURN}, 0, 'Z', true, NoWaitingRow},
        {"F11 stays fixed", {VK_F11}, 0, 'Z', true, NoWaitingRow},
        {"F12 stays fixed", {VK_F12}, 0, 'Z', true, NoWaitingRow},
        {"D stays fixed: the title reads it for the practice stage", {'D'}, 0, 'Z', true, NoWaitingRow},
        {"its own key again", {'Z'}, 0, 'Z', false, NoWaitingRow},
        {"either Shift binds Shift", {LeftShift, VK_SHIFT}, 0, VK_SHIFT, false, NoWaitingRow},
        {"Escape gives up", {VK_ESCAPE}, 0, 'Z', false, NoWaitingRow},
        {"a pad press gives up", {'X'}, 16, 'Z', false, NoWaitingRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases bind Space or Shift to attack, so the keys go back to the defaults before
        // each one.
        KeyBindings = DefaultKeyBindings;
        KeyConScene keyCon;
        keyCon.page = KeyConKeyboardPage;
        keyCon.cursor = ActionAttack;
        Frame({VK_RETURN});
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        EXPECT_EQ(keyCon.waitingRow, ActionAttack);
        // Frame clears the previous state, so the Return of the fixed-key case counts as a new
        // press even though Return also chose the row one frame earlier.
        Frame(c.pressed, {}, c.padNow);
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        // A refused key leaves the row waiting for another.
        EXPECT_EQ(keyCon.waitingRow, c.refused ? ActionAttack : NoWaitingRow);
        std::vector<int> expected = DefaultKeys;
        expected[ActionAttack] = c.attackKey;
        EXPECT_EQ(Keys(), expected);
        EXPECT_EQ(keyCon.refusal != nullptr, c.refused);
        EXPECT_EQ(keyCon.refusedFor, c.holder);
        EXPECT_EQ(keyCon.cursor, ActionAttack);
        if (c.refused) {
            // Space is free in each refused case, so it shows that the row was really still
            // waiting and that a successful binding clears the message.
            Frame({VK_SPACE});
            keyCon.update(nullptr);
            EXPECT_EQ(KeyBindings[ActionAttack], VK_SPACE) << "the next key binds";
            EXPECT_EQ(keyCon.refusal, nullptr);
        }
    }
}

TEST_F(KeyConSceneTest, PagesShareDefaultsOkAndCancelAndOkKeepsBothFiles) {
    KeyConScene keyCon;
    keyCon.cursor = KeyConRowKeyboardPage;
    // This one frame serves all the updates below: nothing stages another, so Return is newly down
    // each time and confirms whichever row the cursor was put on.
    Frame({VK_RETURN});
    keyCon.update(nullptr);
    ASSERT_EQ(keyCon.page, KeyConKeyboardPage);
    EXPECT_EQ(keyCon.cursor, KeyBindingCount);  // on the row that leads back
    // The defaults of this page are the keys'; the pad's stay.
    PadBindings[ActionAttack] = 64;
    KeyBindings[ActionAttack] = VK_SPACE;
    // After the nine key rows come the row back to the pad page (9), then defaults (10), OK (11)
    // and cancel (12).
    keyCon.cursor = KeyBindingCount + 1;
    keyCon.update(nullptr);
    EXPECT_EQ(Keys(), DefaultKeys);
    EXPECT_EQ(PadBindings[ActionAttack], 64);

    KeyBindings[ActionEvolve] = 'X';
    keyCon.cursor = KeyBindingCount + 2;  // OK
    std::unique_ptr<Scenes> title(keyCon.update(nullptr));
    EXPECT_NE(dynamic_cast<TitleScene*>(title.get()), nullptr);
    // Virtual key codes in Action order; the sixth, 88, is the 'X' given to evolve above. OK was
    // chosen on the keyboard page, yet the pad's file is written too, with the 64 at attack.
    EXPECT_EQ(folder.ReadFile(UserFile(KeyboardConfigName)), "38,39,40,37,90,88,65,83,80");
    EXPECT_EQ(folder.ReadFile(UserFile(KeyConfigName)), "0,0,0,0,64,0,0,0,0,0,0,0");

    // Changed in memory only, so cancel has to bring back the 'X' that OK has just saved, not the
    // default 'C'.
    KeyBindings[ActionEvolve] = 'Q';
    KeyConScene again;
    again.page = KeyConKeyboardPage;
    again.cursor = KeyBindingCount + 3;  // cancel
    title.reset(again.update(nullptr));
    EXPECT_NE(dynamic_cast<TitleScene*>(title.get()), nullptr);
    EXPECT_EQ(KeyBindings[ActionEvolve], 'X');
}

// The window losing the focus shows in the input as a code no key makes: a waiting row keeps waiting for a
// real key instead of taking it.
TEST_F(KeyConSceneTest, AKeyboardRowWaitingThroughAFocusLossWaitsOnForARealKey) {
    KeyConScene keyCon;
    keyCon.page = KeyConKeyboardPage;
    keyCon.waitingRow = ActionAttack;
    Frame({FocusLostKey});
    EXPECT_EQ(keyCon.update(nullptr), &keyCon);
    EXPECT_EQ(keyCon.waitingRow, ActionAttack);
    EXPECT_EQ(Keys(), DefaultKeys);
    EXPECT_EQ(keyCon.refusal, nullptr);
    // The focus code is still down from the frame before while X is new, and it must not keep X
    // from being bound.
    Frame({'X'}, {FocusLostKey});
    keyCon.update(nullptr);
    EXPECT_EQ(keyCon.waitingRow, NoWaitingRow);
    EXPECT_EQ(KeyBindings[ActionAttack], 'X');
}

// Start and Back cannot be bound, whether the row waits or merely has the cursor. Unlike a refused
// key on the keyboard page, a refused pad button also ends the waiting. Back with no row waiting
// has no case here because it cancels the screen.
TEST_F(KeyConSceneTest, ThePadPageRefusesStartAndBackOnScreen) {
    constexpr int Attack = 16, Button3 = 64;
    struct Case {
        const char* name;
        int waitingRow;
        int padNow;
        bool refused;
    };
    const Case cases[] = {
        {"Start on a waiting row", ActionEvolve, PausePadBit, true},
        {"Back on a waiting row", ActionEvolve, GiveUpPadBit, true},
        {"Start under the cursor", NoWaitingRow, PausePadBit, true},
        {"button 3 on a waiting row binds", ActionEvolve, Button3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadBindings[ActionAttack] = Attack;
        PadBindings[ActionEvolve] = 32;
        KeyConScene keyCon;
        keyCon.cursor = ActionEvolve;
        keyCon.waitingRow = c.waitingRow;
        // A message left from an earlier refusal: a refused button has to replace it with the
        // pad's own text, and a successful binding has to clear it.
        keyCon.refusal = "このキーは変更できません";
        Frame({}, {}, c.padNow);
        EXPECT_EQ(keyCon.update(nullptr), &keyCon);
        EXPECT_EQ(keyCon.waitingRow, NoWaitingRow);
        EXPECT_EQ(PadBindings[ActionEvolve], c.refused ? 32 : c.padNow);
        if (c.refused) {
            EXPECT_STREQ(keyCon.refusal, "StartとBackのボタンは割り当てられません");
        } else {
            EXPECT_EQ(keyCon.refusal, nullptr);
        }
    }
}

// Escape or the pad's Back is cancel on either page while no row waits; while one waits Escape only stops the
// waiting.
TEST_F(KeyConSceneTest, EscapeOrThePadsBackCancelsUnlessARowWaits) {
    struct Case {
        const char* name;
        int page;
        int waitingRow;
        std::vector<int> pressed;
        int padNow;
        bool leaves;
    };
    const Case cases[] = {
        {"Escape on the pad page", KeyConPadPage, NoWaitingRow, {VK_ESCAPE}, 0, true},
        {"Back on the pad page, on a binding row", KeyConPadPage, NoWaitingRow, {}, GiveUpPadBit, true},
        {"Escape on the keyboard page", KeyConKeyboardPage, NoWaitingRow, {VK_ESCAPE}, 0, true},
        {"Back on the keyboard page", KeyConKeyboardPage, NoWaitingRow, {}, GiveUpPadBit, true},
        {"Escape while a pad row waits", KeyConPadPage, ActionAttack, {VK_ESCAPE}, 0, false},
        {"Escape while a key row waits", KeyConKeyboardPage, ActionAttack, {VK_ESCAPE}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Evolve is the sixth number in both files, 128 for the pad and 16 for the keyboard. The
        // edits made after reading differ from both, so the values at the end tell whether the
        // files were read again.
        folder.WriteFile(UserFile(KeyConfigName), "1,2,4,8,64,128,512,2048,0,0,0,0");
        folder.WriteFile(UserFile(KeyboardConfigName), "87,70,83,65,32,16,81,69,71");
        ReadKeyConfig();
        ReadKeyboardConfig();
        PadBindings[ActionEvolve] = 1 << 20;
        KeyBindings[ActionEvolve] = 'X';
        KeyConScene keyCon;
        keyCon.page = c.page;
        keyCon.cursor = ActionAttack;
        keyCon.waitingRow = c.waitingRow;
        Frame(c.pressed, {}, c.padNow);
        std::unique_ptr<Scenes> next(keyCon.update(nullptr));
        if (next.get() == &keyCon) next.release();
        EXPECT_EQ(dynamic_cast<TitleScene*>(next.get()) != nullptr, c.leaves);
        EXPECT_EQ(keyCon.waitingRow, NoWaitingRow);
        // Leaving puts back what the files hold; staying keeps the edits.
        EXPECT_EQ(PadBindings[ActionEvolve], c.leaves ? 128 : 1 << 20);
        // Both tables are checked whichever page was open, since cancel drops the edits of both
        // pages.
        EXPECT_EQ(KeyBindings[ActionEvolve], c.leaves ? 16 : 'X');
    }
}

}  // namespace
