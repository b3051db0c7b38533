/*
 * Checks how an enemy moves, aims, turns and draws itself. Most movement tests place a player and
 * an enemy by hand, call update a known number of times and compare position, heading and turnMark
 * with worked values. Heading 0 points down the screen, negative headings turn toward the right
 * and positive ones toward the left. The player is never updated here, so it serves as a fixed
 * target that a test moves by assignment. The drawing tests set frameCount or x directly and read
 * pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/units/drawing_fixture.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

// A player whose right penguin stands at (rx, ry) and left penguin at (lx, ly).
Player PenguinsAt(double rx, double ry, int lx, int ly) {
    // The right penguin's place is held with fractions and the left one's in whole pixels, which
    // is why the parameters differ in type.
    Player player(1);
    player.x = rx;
    player.y = ry;
    player.leftX = lx;
    player.leftY = ly;
    return player;
}

// The enemy keeps a pointer to the target, so the player passed in must outlive it and later
// changes to the player are seen by the enemy. Fields not set here, such as the pictures and
// frameCount, keep their defaults.
Enemy MakeEnemy(Player& target, int pattern, double x, double y, double heading, double speed, int side = SideRight,
                double turnRate = 0.0) {
    Enemy enemy;
    enemy.target = &target;
    enemy.pattern = pattern;
    enemy.x = x;
    enemy.y = y;
    enemy.heading = heading;
    enemy.speed = speed;
    enemy.side = side;
    enemy.turnRate = turnRate;
    return enemy;
}

TEST(EnemyTest, FreeFlightAndStandingStill) {
    // The penguins stand far off, so no pattern turns.
    Player player = PenguinsAt(0, 0, 0, 0);
    // In the quarter-turn case the turn rate is added before the move: the first update makes the
    // heading -HalfPi and goes right to x 104, the second makes it -2 * HalfPi and goes up to y
    // 96. Moving first would send the enemy down at the start.
    const struct {
        const char* name;
        int pattern;
        double heading;
        double turnRate;
        int frames;
        double x, y;
    } cases[] = {
        {"heading 0 moves straight down", 1, 0.0, 0.0, 10, 100.0, 140.0},
        {"heading -HalfPi moves right", 1, -HalfPi, 0.0, 10, 140.0, 100.0},
        {"heading +HalfPi moves left", 1, HalfPi, 0.0, 10, 60.0, 100.0},
        {"a quarter turn a frame: right, then up", 1, 0.0, -HalfPi, 2, 104.0, 96.0},
        {"pattern 0 stands still", 0, 0.0, 0.1, 10, 100.0, 100.0},
        {"pattern 7 stands still", 7, 0.0, 0.1, 10, 100.0, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy enemy = MakeEnemy(player, c.pattern, 100.0, 100.0, c.heading, 4.0, SideRight, c.turnRate);
        for (int frame = 0; frame < c.frames; ++frame) enemy.update();
        EXPECT_NEAR(enemy.x, c.x, 1e-9);
        EXPECT_NEAR(enemy.y, c.y, 1e-9);
        EXPECT_EQ(enemy.frameCount, c.frames);
        // The turn rate is added every frame, also for a pattern that does not move.
        EXPECT_NEAR(enemy.heading, c.heading + c.frames * c.turnRate, 1e-12);
    }
}

TEST(EnemyTest, AimingTurnsTowardThePenguinOfItsOwnField) {
    Player player = PenguinsAt(300.5, 500.0, 100, 500);
    // The last case has the penguin 300 to the right and 500 below. atan2(500, 300) is about
    // 1.030, and taking away HalfPi gives about -0.540, a heading down and to the right. The start
    // heading of 1.0 must be replaced, not added to.
    const struct {
        const char* name;
        int side;
        double x;
        double expectedHeading;
    } cases[] = {
        {"left enemy straight above the left penguin goes straight down", SideLeft, 100.0, 0.0},
        {"right enemy aims at the untruncated right penguin", SideRight, 300.5, 0.0},
        {"right enemy off to the left aims down and right", SideRight, 0.5, std::atan2(500.0, 300.0) - HalfPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy enemy = MakeEnemy(player, 1, c.x, 0.0, 1.0, 5.0, c.side);
        enemy.AimAtTarget();
        EXPECT_NEAR(enemy.heading, c.expectedHeading, 1e-12);
    }
    // Aiming sets just the heading; the update after it makes the move, here 5 pixels straight
    // down.
    Enemy down = MakeEnemy(player, 1, 100.0, 0.0, 1.0, 5.0, SideLeft);
    down.AimAtTarget();
    down.update();
    EXPECT_NEAR(down.x, 100.0, 1e-9);
    EXPECT_NEAR(down.y, 5.0, 1e-9);
}

TEST(EnemyTest, PatternTwoRunsSidewaysAtItsPenguinOnceLevel) {
    // The penguin's y is 500. From 497 the enemy is already within 4 pixels, so it turns before it
    // moves and the whole step goes sideways, from x 100 to 104 or 96. A penguin at the same x
    // counts as being to the left.
    const struct {
        const char* name;
        double penguinX;
        double startY;
        double expectedHeading;
        double xAfter;
    } cases[] = {
        {"penguin to the right: runs right", 200.0, 497.0, -HalfPi, 104.0},
        {"penguin straight below: runs left", 100.0, 497.0, HalfPi, 96.0},
        {"penguin to the left: runs left", 20.0, 497.0, HalfPi, 96.0},
        // 7 pixels away it does not turn; the step brings it to 497, within 4, and it turns after moving.
        {"turn after the move", 200.0, 493.0, -HalfPi, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = PenguinsAt(c.penguinX, 500.0, 0, 0);
        Enemy enemy = MakeEnemy(player, 2, 100.0, c.startY, 0.0, 4.0);
        enemy.update();
        EXPECT_EQ(enemy.turnMark, 1);
        EXPECT_NEAR(enemy.heading, c.expectedHeading, 1e-12);
        EXPECT_NEAR(enemy.x, c.xAfter, 1e-9);
    }

    // It turns only once: level again later, with the penguin on the other side, it keeps going.
    Player player = PenguinsAt(200.0, 500.0, 0, 0);
    Enemy enemy = MakeEnemy(player, 2, 100.0, 497.0, 0.0, 4.0);
    enemy.update();
    // The enemy is still at y 497 and now has the penguin on its left, so a second turn would show
    // as a heading of +HalfPi. Instead it goes on right from 104 to 108.
    player.x = 0.0;
    enemy.update();
    EXPECT_NEAR(enemy.heading, -HalfPi, 1e-12);
    EXPECT_NEAR(enemy.x, 108.0, 1e-9);

    // A turn rate goes on turning it after the turn.
    Enemy curving = MakeEnemy(player, 2, 100.0, 498.0, 0.0, 4.0, SideRight, 0.01);
    // The penguin is at x 0 by now, so this enemy turns left. The turn sets the heading to exactly
    // HalfPi and discards the 0.01 added earlier in that update; the second update adds 0.01
    // again, giving HalfPi + 0.01 and not HalfPi + 0.02.
    curving.update();
    curving.update();
    EXPECT_NEAR(curving.heading, HalfPi + 0.01, 1e-12);
}

TEST(EnemyTest, PatternThreeHooksWithRadiusFortyEightTowardItsPenguin) {
    const struct {
        const char* name;
        double penguinX;
        double side;  // +1: comes out to the right
    } cases[] = {
        {"penguin to the right", 300.0, 1.0},
        {"penguin to the left", 20.0, -1.0},
        {"penguin straight below turns left", 176.0, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = PenguinsAt(c.penguinX, 500.0, 0, 0);
        Enemy enemy = MakeEnemy(player, 3, 176.0, 504.0, 0.0, 4.0);
        // The hook stores the frame count in turnMark, and a mark of 0 counts as not begun.
        // Starting at 5 gives the hook a nonzero mark in its first update, so it chooses its side
        // just once.
        enemy.frameCount = 5;
        const double entryX = enemy.x;
        const double centreX = entryX + 48.0 * c.side;
        double lowest = enemy.y;
        int frames = 0;
        // Half a circle of radius 48 is about 151 pixels long, or about 38 updates at 4 pixels
        // each. The limit of 1000 ends the loop if the enemy never comes back up.
        do {
            enemy.update();
            lowest = std::fmax(lowest, enemy.y);
            ++frames;
        } while (enemy.y >= 504.0 && frames < 1000);
        // A penguin to the right gives turnSign -1, because the heading has to fall from 0 toward
        // -HalfPi to go right.
        EXPECT_EQ(enemy.turnSign, -static_cast<int>(c.side));
        EXPECT_NE(enemy.turnMark, 0);
        // Half a circle of radius 48: out 96 pixels to the side, about 48 below the entry, heading up.
        EXPECT_NEAR(enemy.x, entryX + 96.0 * c.side, 4.0);
        EXPECT_NEAR(lowest, 504.0 + 48.0, 4.0);
        // The heading ends near -2 * HalfPi or +2 * HalfPi depending on the side. The remainder
        // brings both to the same direction, but its absolute value would also fit flying down;
        // the sine below tells up from down.
        EXPECT_NEAR(std::fabs(std::remainder(enemy.heading + HalfPi, 2 * GamePi)), HalfPi, 0.2);
        EXPECT_LT(std::sin(enemy.heading + HalfPi), -0.95);
        EXPECT_NEAR(std::fabs(enemy.x - centreX), 48.0, 4.0);

        // Above 504 again, only the turn rate (0) turns it: it flies straight back up.
        const double heading = enemy.heading;
        enemy.update();
        EXPECT_EQ(enemy.heading, heading);
    }
}

// The two boundaries: pattern 2 turns only closer than 4 pixels, pattern 3 hooks from y 504 on. Each enemy
// steps 1 pixel down a frame; turnMark tells the frame its turn or hook began (frameCount starts at 5).
TEST(EnemyTest, TurnAndHookBeginExactlyAtTheirBoundaries) {
    // In the first case the steps reach 496 and then 497, which are 4 and 3 pixels from the
    // penguin's 500, so the turn comes in the second update. Pattern 2 marks its turn with 1
    // whatever the frame count, while pattern 3 stores the count as it was before that update
    // added to it, here 6.
    const struct {
        const char* name;
        int pattern;
        double startY;
        std::vector<int> turnMarks;  // after each update
    } cases[] = {
        {"pattern 2, 5 away: 4 away after the step, no turn", 2, 495.0, {0, 1}},
        {"pattern 3 at 503 does not hook, reaching 504 it does", 3, 503.0, {0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = PenguinsAt(300.0, 500.0, 0, 0);
        Enemy enemy = MakeEnemy(player, c.pattern, 100.0, c.startY, 0.0, 1.0);
        enemy.frameCount = 5;
        std::vector<int> marks;
        for (size_t frame = 0; frame < c.turnMarks.size(); ++frame) {
            enemy.update();
            marks.push_back(enemy.turnMark);
        }
        EXPECT_EQ(marks, c.turnMarks);
    }
}

TEST(EnemyTest, PatternThreeHookBegunInTheFirstUpdateChoosesItsSideAgain) {
    Player player = PenguinsAt(300.0, 500.0, 0, 0);
    // The frame count starts at 0, so the hook's first mark is 0 and reads as not begun. The
    // second update therefore chooses again, now with the penguin on the left, and stores the
    // count of 1.
    Enemy enemy = MakeEnemy(player, 3, 176.0, 510.0, 0.0, 4.0);
    enemy.update();
    EXPECT_EQ(enemy.turnMark, 0);
    EXPECT_EQ(enemy.turnSign, -1);
    player.x = 0.0;
    enemy.update();
    EXPECT_EQ(enemy.turnMark, 1);
    EXPECT_EQ(enemy.turnSign, 1);
}

class EnemyDrawTest : public DrawingFixture {};

TEST_F(EnemyDrawTest, PicturesAlternateEverySixtyFramesStartingWithTheSecond) {
    Player player = PenguinsAt(0, 0, 0, 0);
    Enemy enemy = MakeEnemy(player, 0, 50.0, 100.0, 0.0, 0.0, SideLeft);
    enemy.picture1 = SolidPicture("one", 255, 0, 0);
    enemy.picture2 = SolidPicture("two", 0, 0, 255);
    // The frames are the two ends of each stretch of 60: picture2 from 0 to 59, picture1 from 60
    // to 119, and picture2 again at 120.
    const struct {
        int frameCount;
        int colour;
    } cases[] = {{0, GfxColor(0, 0, 255)},   {59, GfxColor(0, 0, 255)}, {60, GfxColor(255, 0, 0)},
                 {119, GfxColor(255, 0, 0)}, {120, GfxColor(0, 0, 255)}};
    for (const auto& c : cases) {
        ClearScreen();
        enemy.frameCount = c.frameCount;
        enemy.draw();
        // Picture corner 9 left of and above the square: (50 + 91, 100 + 41).
        EXPECT_EQ(GfxGetPixel(141, 141), c.colour) << "frame " << c.frameCount;
        EXPECT_EQ(GfxGetPixel(140, 141), GfxColor(0, 0, 0)) << "frame " << c.frameCount;
    }
}

TEST_F(EnemyDrawTest, WithoutAPictureItIsADarkGreySquareAndOutsideTheFieldNothing) {
    Player player = PenguinsAt(0, 0, 0, 0);
    const int grey = GfxColor(64, 64, 64);
    // An enemy is drawn while x is above -32 and at most 384. For x -31.5 the expected 485 comes
    // from cutting x to -31 before adding 516; cutting the sum 484.5 would give 484.
    const struct {
        const char* name;
        double x;
        int side;
        bool drawn;
        int screenX;  // left edge of the square on screen
    } cases[] = {
        {"left field", 20.0, SideLeft, true, 120},
        {"right field", 20.0, SideRight, true, 536},
        {"x -32 is hidden", -32.0, SideLeft, false, 68},
        {"x -31.5 is drawn", -31.5, SideRight, true, 416 + 100 - 31},
        {"x 384 is drawn", 384.0, SideLeft, true, 484},
        {"x 384.5 is hidden", 384.5, SideLeft, false, 484},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        Enemy enemy = MakeEnemy(player, 0, c.x, 200.0, 0.0, 0.0, c.side);
        enemy.draw();
        // Comparing with drawn covers both outcomes: a hidden enemy must leave these two corners
        // of its square free of grey.
        EXPECT_EQ(GfxGetPixel(c.screenX, 250) == grey, c.drawn);
        EXPECT_EQ(GfxGetPixel(c.screenX + 31, 281) == grey, c.drawn);
        // One pixel past the far edges must not be grey, which limits the square to 32 pixels each
        // way.
        EXPECT_NE(GfxGetPixel(c.screenX + 32, 250), grey);
        EXPECT_NE(GfxGetPixel(c.screenX, 282), grey);
    }
}

}  // namespace
