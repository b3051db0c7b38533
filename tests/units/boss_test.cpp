/*
 * Checks a boss's start values, its flash countdown and the pixels it draws. The drawing tests
 * give a boss solid-colour pictures, lower it to y 50, call draw and read single pixels back, so a
 * pixel's colour tells which picture was chosen. Expected places are field positions plus a screen
 * offset: 100 across and 50 down for the left field, with 416 more across for the right one.
 */
#include <gtest/gtest.h>

#include "tests/units/drawing_fixture.h"
#include "units/boss.h"

namespace {

TEST(BossTest, ABossStartsCentredAboveItsFieldAtFullHitPoints) {
    // Kinds 0 and 7 have no hit points of their own: they get 0, yet take the same position, speed
    // and pictures as the named kinds.
    const struct {
        int kind;
        int maxHp;
    } cases[] = {{BossKindQueenFish, 200}, {BossKindKillerWhale, 400}, {BossKindWhale, 200}, {0, 0}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The hit picture is second in BossPictures, so 13 must land in hitPicture and 12 in
        // picture2.
        Boss boss(c.kind, SideLeft, BossPictures{11, 13, 12, 14});
        EXPECT_EQ(boss.maxHp, c.maxHp);
        EXPECT_EQ(boss.hp, c.maxHp);
        EXPECT_EQ(boss.x, 128.0);
        EXPECT_EQ(boss.y, -128.0);
        EXPECT_EQ(boss.speed, 4.0);
        EXPECT_EQ(boss.side, SideLeft);
        EXPECT_EQ(boss.picture1, 11);
        EXPECT_EQ(boss.hitPicture, 13);
        EXPECT_EQ(boss.picture2, 12);
        EXPECT_EQ(boss.picture3, 14);
        EXPECT_EQ(boss.state, 0);
        EXPECT_EQ(boss.step, 0);
    }
}

TEST(BossTest, AFlashLastsTwentyUpdates) {
    Boss boss(BossKindQueenFish, SideRight, {});
    boss.flashTimer = 20;
    for (int frame = 1; frame <= 25; ++frame) {
        boss.update();
        // The countdown stops at 0: update 19 leaves 1, update 20 leaves 0 and the five after it
        // keep 0.
        EXPECT_EQ(boss.flashTimer, frame < 20 ? 20 - frame : 0) << "update " << frame;
    }
    EXPECT_EQ(boss.frameCount, 25);
}

class BossDrawTest : public DrawingFixture {
protected:
    int Red() { return GfxColor(255, 0, 0); }
    int Green() { return GfxColor(0, 255, 0); }
    int Blue() { return GfxColor(0, 0, 255); }
    int Yellow() { return GfxColor(255, 255, 0); }
    BossPictures Pictures() {
        return {SolidPicture("p1", 255, 0, 0, 160), SolidPicture("hit", 255, 255, 0, 160),
                SolidPicture("p2", 0, 255, 0, 160), SolidPicture("p3", 0, 0, 255, 160)};
    }
};

TEST_F(BossDrawTest, PictureFollowsTheFrameCountByKind) {
    const BossPictures pictures = Pictures();
    // The frames sit on both sides of a change. The whale goes from picture1 to picture2 at 20 and
    // to picture3 at 40, while the queen fish begins with picture2 and changes to picture1 at 30.
    const struct {
        int kind;
        int frameCount;
        int colour;
    } cases[] = {
        {BossKindWhale, 0, Red()},         {BossKindWhale, 19, Red()},         {BossKindWhale, 20, Green()},
        {BossKindWhale, 39, Green()},      {BossKindWhale, 40, Blue()},        {BossKindWhale, 119, Blue()},
        {BossKindQueenFish, 0, Green()},   {BossKindQueenFish, 29, Green()},   {BossKindQueenFish, 30, Red()},
        {BossKindKillerWhale, 59, Red()},  {BossKindKillerWhale, 60, Green()},
    };
    for (const auto& c : cases) {
        ClearScreen();
        Boss boss(c.kind, SideRight, pictures);
        boss.y = 50.0;
        boss.frameCount = c.frameCount;
        boss.draw();
        // Corner 16 left of and above the box (24 above for the killer whale): (128 + 416 + 84, 50 + 34).
        const int top = c.kind == BossKindKillerWhale ? 76 : 84;
        EXPECT_EQ(GfxGetPixel(628, top), c.colour) << "kind " << c.kind << " frame " << c.frameCount;
        EXPECT_EQ(GfxGetPixel(628, top - 1), GfxColor(0, 0, 0)) << "kind " << c.kind << " frame " << c.frameCount;
        EXPECT_EQ(GfxGetPixel(627, top), GfxColor(0, 0, 0)) << "kind " << c.kind << " frame " << c.frameCount;
    }
}

TEST_F(BossDrawTest, AFlashingBossShowsItsHitPictureShakenByAtMostTwoPixels) {
    Boss boss(BossKindQueenFish, SideLeft, Pictures());
    boss.y = 50.0;
    boss.flashTimer = 5;
    // A fixed seed makes the shake the same in each run, so the check for movement below cannot
    // fail by chance.
    RndSeed(7);
    bool moved = false;
    for (int draw = 0; draw < 40; ++draw) {
        ClearScreen();
        boss.draw();
        // The unshaken corner is (128 + 84, 50 + 34); find where the picture's corner went.
        int cornerX = -1;
        int cornerY = -1;
        // The window is the corner (212, 84) plus or minus 2. Rows are scanned from the top and
        // left to right, so the first yellow pixel is the picture's corner; the black pixel
        // expected to its left rules out a larger shake to the left.
        for (int y = 82; y <= 86 && cornerX < 0; ++y) {
            for (int x = 210; x <= 214; ++x) {
                if (GfxGetPixel(x, y) == Yellow()) {
                    cornerX = x;
                    cornerY = y;
                    break;
                }
            }
        }
        ASSERT_GE(cornerX, 210) << "draw " << draw;
        EXPECT_EQ(GfxGetPixel(cornerX - 1, cornerY), GfxColor(0, 0, 0));
        moved = moved || cornerX != 212 || cornerY != 84;
    }
    EXPECT_TRUE(moved);
}

TEST_F(BossDrawTest, APictureOfExactlyZeroDrawsACyanBoxAndAFailedOneNothing) {
    const int cyan = GfxColor(0, 255, 255);
    Boss boxed(BossKindKillerWhale, SideRight, BossPictures{0, 0, 0, 0});
    boxed.y = 50.0;
    boxed.draw();
    // Box (128 + 516, 50 + 50 - 8) to 128 x 64 further.
    EXPECT_EQ(GfxGetPixel(644, 92), cyan);
    EXPECT_EQ(GfxGetPixel(771, 155), cyan);
    EXPECT_NE(GfxGetPixel(772, 155), cyan);
    EXPECT_NE(GfxGetPixel(644, 156), cyan);

    ClearScreen();
    // A picture of -1 must stay apart from 0: it leaves the screen black where 0 gives the cyan
    // box.
    Boss failed(BossKindKillerWhale, SideRight, BossPictures{-1, -1, -1, 0});
    failed.y = 50.0;
    failed.draw();
    EXPECT_EQ(GfxGetPixel(644, 92), GfxColor(0, 0, 0));
}

}  // namespace
