/*
 * Checks how the states of two successive frames become "pressed" (down now, up before) and "held"
 * (down now), for keys, pad bits and the actions bound to them. Some tests script a whole keyboard
 * and take a snapshot; others set the shared state, KeyNow, PadPrev and PadNow, directly. That
 * state outlives a test, so the fixture clears it on both sides.
 */
#include <gtest/gtest.h>

#include <vector>

#include "os/keyboard.h"
#include "scene_services/input.h"
#include "tests/support/input_snapshot.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { ClearInput(); }
    void TearDown() override {
        // The scripted keyboard goes first, so that the next test doesn't start with this one's
        // keys.
        UseScriptedKeyboard(nullptr);
        ClearInput();
    }

    // One frame's snapshot with the given keys down.
    static void SnapshotWith(std::vector<int> keysDown) {
        // The array is indexed by key code and starts at zero, so every key not listed is up in
        // this frame.
        uint8_t state[KeyboardStateSize] = {};
        for (int key : keysDown) state[key] = KeyDownBit;
        UseScriptedKeyboard(state);
        TakeInputSnapshot();
    }
};

TEST_F(InputTest, HeldKeyIsPressedOnlyInItsFirstFrame) {
    struct Frame {
        std::vector<int> down;
        bool pressed;
        bool held;
    };
    // The frames build on each other: Z is pressed in frame 1, only held in 2 and 3, and pressed
    // again in 5 because frame 4 let it go.
    const Frame frames[] = {{{}, false, false}, {{'Z'}, true, true}, {{'Z'}, false, true},
                            {{'Z'}, false, true}, {{}, false, false}, {{'Z'}, true, true}};
    int index = 0;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << index++);
        SnapshotWith(frame.down);
        EXPECT_EQ(KeyPressed('Z'), frame.pressed);
        EXPECT_EQ(KeyHeld('Z'), frame.held);
    }
}

TEST_F(InputTest, OnlyTheDownBitCounts) {
    KeyNow['A'] = 0x01;  // the toggle bit alone is not "down"
    EXPECT_FALSE(KeyHeld('A'));
    // The bit 0x80 is what differs from the value above. The key also counts as pressed, as the
    // cleared previous frame had it up.
    KeyNow['A'] = 0x81;
    EXPECT_TRUE(KeyHeld('A'));
    EXPECT_TRUE(KeyPressed('A'));
}

// A binding is a mask of pad bits and is pressed when one of them is set now and was clear before.
// With 32 before and 96 now, bit 64 is new, so the binding 96 fires although its other bit was
// already set.
TEST_F(InputTest, PadRules) {
    struct Case {
        const char* name;
        int prev, now, binding;
        bool pressed, held;
    };
    const Case cases[] = {
        {"binding 0 never fires", 0, 0x7FFFFFFF, 0, false, false},
        {"bound bit newly set", 0, 16, 16, true, true},
        {"bound bit kept set", 16, 16, 16, false, true},
        {"bound bit set while others stay set", 1 | 8, 1 | 8 | 16, 16, true, true},
        {"other bit newly set", 0, 8, 16, false, false},
        {"binding of two bits, one newly set", 32, 32 | 64, 32 | 64, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadPrev = c.prev;
        PadNow = c.now;
        EXPECT_EQ(PadPressed(c.binding), c.pressed);
        EXPECT_EQ(PadHeld(c.binding), c.held);
    }
}

TEST_F(InputTest, SnapshotMovesThePadToPrevious) {
    PadNow = 0x30;
    TakeInputSnapshot();
    EXPECT_EQ(PadPrev, 0x30);
    EXPECT_EQ(PadNow, 0);  // no pad attached: the kit reports 0
}

}  // namespace

namespace {

TEST_F(InputTest, AnActionAnswersItsBoundKeyAndItsPadBindingAsOne) {
    struct Case {
        const char* name;
        std::vector<int> down;
        int padNow;
        bool pressed;
    };
    const Case cases[] = {
        {"the bound key", {VK_SPACE}, 0, true},
        {"the key it had before no more", {'Z'}, 0, false},
        {"the pad binding", {}, 16, true},
        {"both at once", {VK_SPACE}, 16, true},
        {"another action's key", {'C'}, 0, false},
    };
    KeyBindings[ActionAttack] = VK_SPACE;
    PadBindings[ActionAttack] = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A frame with no keys comes between the cases; otherwise Space held over from one case
        // would not count as pressed in the next.
        SnapshotWith({});
        PadPrev = PadNow = 0;
        SnapshotWith(c.down);
        // The pad is set after the snapshot, because the snapshot itself overwrites both pad
        // values.
        PadPrev = 0;
        PadNow = c.padNow;
        EXPECT_EQ(ActionPressed(ActionAttack), c.pressed);
        EXPECT_EQ(ActionHeld(ActionAttack), c.pressed);
    }
}

// Alt+Enter belongs to the window; a lost focus is input for one frame, so that replays see it.
TEST_F(InputTest, WindowEventsInTheSnapshot) {
    SnapshotWith({VK_MENU, VK_RETURN});
    EXPECT_FALSE(KeyHeld(VK_RETURN)) << "Enter with Alt";
    EXPECT_TRUE(KeyHeld(VK_MENU));
    // Enter was down in the scripted frame before as well, but with Alt it was left out of that
    // snapshot, so here it counts as newly pressed.
    SnapshotWith({VK_RETURN});
    EXPECT_TRUE(KeyPressed(VK_RETURN)) << "Enter alone";

    NoteFocusLost();
    SnapshotWith({});
    EXPECT_TRUE(KeyPressed(FocusLostKey));
    SnapshotWith({});
    EXPECT_FALSE(KeyHeld(FocusLostKey)) << "for one frame only";
}

}  // namespace
