/*
 * Calls the scene's movement steps one at a time and compares the exact coordinates they leave. A
 * test places the penguins, sets keys, pad bits or rocks, runs UpdatePenguins, RockBlockFlags,
 * PushByRock or Miss directly, and then reads positions, flags, lives or timers. Keys and rocks
 * stay set until they are cleared, so steps that need a clean start call ClearInput and
 * DeleteAndClear first. Both penguins use x within their own field, while a rock's x runs across
 * both fields.
 */
#include "tests/gameplay/play_fixture.h"

namespace {

class MovementTest : public PlayFixture {
protected:
    // The base set-up goes first because it writes the data files and starts the kit before the
    // scene is made. The timer is zeroed so that a miss can cost a life from the start.
    void SetUp() override {
        PlayFixture::SetUp();
        MakeScene("");
        penguins().invincibleTimer = 0;
    }

    // Adds to the keys already down and releases none; a test that changes direction calls
    // ClearInput first.
    void Hold(std::initializer_list<int> keys) {
        for (int key : keys) KeyNow[key] = KeyDownBit;
    }

    // A rock whose x is already in the rocks' own terms (the right field's carry the 416).
    void PutRock(int slot, double x, double y) {
        // The slot must be empty, as its old pointer is overwritten without being freed.
        scene->rocks[slot] = new Brock(x, scene->rockImage);
        scene->rocks[slot]->y = y;
    }

    void ExpectPenguins(double rx, double ry, int lx, int ly) {
        EXPECT_EQ(penguins().x, rx);
        EXPECT_EQ(penguins().y, ry);
        EXPECT_EQ(penguins().leftX, lx);
        EXPECT_EQ(penguins().leftY, ly);
    }
};

// A row gives the start of the right and left penguin, then where each must end. The step is the
// speed cut to a whole number and the clamp follows it: from x 2 holding left, 2 - 4 = -2 becomes
// 0, while the mirrored left penguin goes 350 + 4 = 354 and becomes 352.
TEST_F(MovementTest, TheLeftPenguinMirrorsTheRightOneWithinTheClamps) {
    const struct {
        const char* name;
        std::vector<int> keys;
        double speed;
        double rx, ry;
        int lx, ly;
        double erx, ery;
        int elx, ely;
    } cases[] = {
        {"right: right penguin right, left penguin left", {VK_RIGHT}, 4.0, 176, 500, 176, 500, 180, 500, 172, 500},
        {"left: the other way", {VK_LEFT}, 4.0, 176, 500, 176, 500, 172, 500, 180, 500},
        {"up moves both up", {VK_UP}, 4.0, 176, 500, 176, 500, 176, 496, 176, 496},
        {"down moves both down", {VK_DOWN}, 4.0, 176, 500, 176, 500, 176, 504, 176, 504},
        {"up wins over down", {VK_UP, VK_DOWN}, 4.0, 176, 500, 176, 500, 176, 496, 176, 496},
        {"right wins over left", {VK_RIGHT, VK_LEFT}, 4.0, 176, 500, 176, 500, 180, 500, 172, 500},
        {"speed 4.9 steps 4", {VK_RIGHT, VK_UP}, 4.9, 176, 500, 176, 500, 180, 496, 172, 496},
        {"speed 0 does not move", {VK_RIGHT, VK_UP}, 0.0, 176, 500, 176, 500, 176, 500, 176, 500},
        {"at 352 and 0 holding right moves neither", {VK_RIGHT}, 4.0, 352, 500, 0, 500, 352, 500, 0, 500},
        {"x clamps at 0 and 352", {VK_LEFT}, 4.0, 2, 500, 350, 500, 0, 500, 352, 500},
        {"y clamps at 567", {VK_DOWN}, 4.0, 176, 565, 176, 566, 176, 567, 176, 567},
        {"y clamps at 0", {VK_UP}, 4.0, 176, 2, 176, 3, 176, 0, 176, 0},
        {"no key, no move", {}, 4.0, 100, 100, 252, 100, 100, 100, 252, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInput();
        for (int key : c.keys) KeyNow[key] = KeyDownBit;
        penguins().speed = c.speed;
        PlacePenguins(c.rx, c.ry, c.lx, c.ly);
        scene->UpdatePenguins();
        ExpectPenguins(c.erx, c.ery, c.elx, c.ely);
    }
}

TEST_F(MovementTest, PadBindingsMoveLikeTheArrows) {
    const struct {
        const char* name;
        int action;
        double erx, ery;
        int elx, ely;
    } cases[] = {
        {"up", ActionUp, 176, 496, 176, 496},
        {"right", ActionRight, 180, 500, 172, 500},
        {"down", ActionDown, 176, 504, 176, 504},
        {"left", ActionLeft, 172, 500, 180, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All four cases bind the same button bit, so a binding left over from the up case would
        // also fire in the down case and win over it.
        ClearInput();
        PadBindings[c.action] = 0x40;
        // A second bit is held along with the bound one, so a binding compared for equality
        // instead of by mask would fail.
        PadNow = 0x40 | 0x1;
        PlacePenguins(176, 500, 176, 500);
        scene->UpdatePenguins();
        ExpectPenguins(c.erx, c.ery, c.elx, c.ely);
    }
}

TEST_F(MovementTest, RocksBlockOnePenguinsStepAndBreakTheMirror) {
    // Just above the right penguin: its step up ends on the rock and is undone, the left one goes on.
    PutRock(0, RightFieldOffset + 176, 468);
    Hold({VK_UP});
    // At y 500 the penguin is exactly 32 below the rock at 468, which is no overlap. The step to
    // 496 would leave 28, so it is undone, again in the second frame.
    scene->UpdatePenguins();
    ExpectPenguins(176, 500, 176, 496);
    scene->UpdatePenguins();
    ExpectPenguins(176, 500, 176, 492);

    // Beside the left penguin (to its left, where it goes when the right one goes right).
    ClearInput();
    DeleteAndClear(scene->rocks[0]);
    PlacePenguins(176, 300, 176, 300);
    PutRock(3, 141, 300);
    Hold({VK_RIGHT});
    // The left penguin's step from 176 to 172 would bring it within 31 of the rock at 141, so it
    // stays while the right one moves on.
    scene->UpdatePenguins();
    ExpectPenguins(180, 300, 176, 300);

    // A step out of an overlap that still overlaps is undone whole: the penguin stays stuck in it.
    ClearInput();
    PlacePenguins(176, 300, 150, 300);
    Hold({VK_LEFT});
    // The left penguin would go from 150 to 154, still only 13 from the rock at 141.
    scene->UpdatePenguins();
    ExpectPenguins(172, 300, 150, 300);
}

// Bit 1 stands for the right penguin and bit 2 for the left. An overlap needs a distance below 32
// on both axes. A rock with x from 384 up belongs to the right field and is compared at x - 416,
// so 516 is 100 there and misses the left penguin standing at 100.
TEST_F(MovementTest, RockBlockFlagsTellsWhichPenguinOverlapsARock) {
    PlacePenguins(176, 500, 100, 200);
    const struct {
        const char* name;
        double x, y;
        int flags;
    } cases[] = {
        {"on the left penguin", 100, 200, 2},
        {"31 off the left penguin", 131, 231, 2},
        {"32 off the left penguin", 132, 200, 0},
        {"left field's x 383.9 counts as the left field", 383.9, 200, 0},
        {"on the right penguin", 416 + 176, 500, 1},
        {"31 above the right penguin", 416 + 176, 469, 1},
        {"32 above the right penguin", 416 + 176, 468, 0},
        {"at 384 the rock is in the right field, at x -32", 384, 500, 0},
        {"right-field rock where the left penguin stands", 416 + 100, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutRock(7, c.x, c.y);
        EXPECT_EQ(scene->RockBlockFlags(), c.flags);
        DeleteAndClear(scene->rocks[7]);
    }
    PutRock(0, 100, 200);
    PutRock(499, 416 + 176, 500);
    // Both bits together, 1 + 2, from rocks far apart in the table: the scan does not stop at the
    // first hit.
    EXPECT_EQ(scene->RockBlockFlags(), 3);
}

// The pushed y is the rock's y + 32, cut to a whole number: 490.5 gives 522. A miss needs the
// penguin's bottom beyond 600: a rock at 536 gives 568 + 32 = 600 and no miss, one at 537 gives
// 601. The miss then puts both penguins back at y 500 and starts 180 invincible frames.
TEST_F(MovementTest, ARockPushesAPenguinDownAndPastTheBottomCostsALifeUnlessInvincible) {
    const struct {
        const char* name;
        double rockX, rockY;
        int startY;  // both penguins, at x 176
        int invincible;
        double ery;
        int ely;
        int hp;
        int timer;
    } cases[] = {
        {"left penguin pushed to the rock's y + 32", 176, 480, 500, 0, 500, 512, 3, 0},
        {"right penguin pushed to the rock's y + 32", 416 + 180, 490.5, 500, 0, 522, 500, 3, 0},
        {"rock clear of both pushes nothing", 100, 480, 500, 0, 500, 500, 3, 0},
        {"left pushed past the bottom: a miss", 176, 537, 560, 0, 500, 500, 2, 180},
        {"right pushed past the bottom: a miss", 416 + 176, 537, 560, 0, 500, 500, 2, 180},
        {"bottom at exactly 600 is no miss", 176, 536, 560, 0, 560, 568, 3, 0},
        {"invincible: pushed but no miss", 176, 537, 560, 5, 560, 569, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        penguins().hp = 3;
        penguins().invincibleTimer = c.invincible;
        PlacePenguins(176, c.startY, 176, c.startY);
        PutRock(0, c.rockX, c.rockY);
        scene->PushByRock(scene->rocks[0]);
        EXPECT_EQ(penguins().y, c.ery);
        EXPECT_EQ(penguins().leftY, c.ely);
        EXPECT_EQ(penguins().hp, c.hp);
        EXPECT_EQ(penguins().invincibleTimer, c.timer);
        DeleteAndClear(scene->rocks[0]);
    }

    // The invincible penguin left below 567 is clamped back by the next movement.
    scene->UpdatePenguins();
    // This relies on the invincible row being the last case, which leaves leftY at 569. No key is
    // held, so the clamp works without a step.
    EXPECT_EQ(penguins().leftY, 567);
}

TEST_F(MovementTest, MissCostsALifeAndEndsTheGameOnlyOutsideStageZero) {
    const struct {
        const char* name;
        int stage;
        int hp;
        bool gameOver;
    } cases[] = {
        {"stage 1 with lives to spare", 1, 3, false},
        {"stage 1 losing the last life", 1, 1, true},
        {"stage 0 losing the last life", 0, 1, false},
        {"stage 0 going below 0", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, since the gameOver set by losing the last life in stage 1
        // would otherwise still stand in the stage 0 cases.
        MakeScene("", c.stage);
        penguins().hp = c.hp;
        PlacePenguins(10, 20, 30, 40);
        scene->Miss();
        // Lives are not held at 0: in stage 0 a miss with none left gives -1.
        EXPECT_EQ(penguins().hp, c.hp - 1);
        EXPECT_EQ(scene->gameOver, c.gameOver);
        ExpectPenguins(176, 500, 176, 500);
        EXPECT_EQ(penguins().invincibleTimer, 180);
    }
}

}  // namespace
