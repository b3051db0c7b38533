/*
 * Checks the places and colours that rocks and effects are drawn in, and that an effect counts its
 * updates. A rock has no side: its x runs on across both fields, and x 416 is where the right
 * field begins. An effect has a side, and its x is counted within that field.
 */
#include <gtest/gtest.h>

#include "tests/units/drawing_fixture.h"
#include "units/brock.h"
#include "units/effect.h"

namespace {

class RockEffectDrawTest : public DrawingFixture {};

TEST_F(RockEffectDrawTest, ARockIsDrawnNineLeftOfAndAboveItsSquareInEitherField) {
    const int rock = SolidPicture("rock", 128, 64, 0);
    // Pictures sit 100 - 9 across and 50 - 9 down from the position: 416 + 91 is 507 and -32 + 41
    // is 9. The y of 100.5 is cut to 100, giving 141.
    const struct {
        const char* name;
        double x;
        double y;
        int screenX;
        int screenY;
    } cases[] = {
        {"right field, just above it", 416.0, -32.0, 507, 9},
        {"left field, rightmost column", 352.0, 100.5, 443, 141},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        Brock brock(c.x, rock);
        brock.y = c.y;
        // An update leaves the rock where it was placed, so the pixel checks below still hold.
        brock.update();
        EXPECT_EQ(brock.x, c.x);
        EXPECT_EQ(brock.hp, RockHp);
        brock.draw();
        EXPECT_EQ(GfxGetPixel(c.screenX, c.screenY), GfxColor(128, 64, 0));
        EXPECT_EQ(GfxGetPixel(c.screenX - 1, c.screenY), GfxColor(0, 0, 0));
        EXPECT_EQ(GfxGetPixel(c.screenX, c.screenY - 1), GfxColor(0, 0, 0));
    }
}

TEST_F(RockEffectDrawTest, AnEffectCountsItsUpdatesAndDrawsLikeAnEnemyInLightGrey) {
    Effect counted(10.0, 20.0, SideLeft, 5);
    EXPECT_EQ(counted.picture1, 5);
    EXPECT_EQ(counted.picture2, 5);
    for (int frame = 0; frame < 4; ++frame) counted.update();
    EXPECT_EQ(counted.frameCount, 4);

    const int grey = GfxColor(220, 220, 220);
    // The limits are those of an enemy: hidden at -32, drawn at 384.
    const struct {
        const char* name;
        double x;
        int side;
        bool drawn;
        int screenX;
    } cases[] = {
        {"left field", 0.0, SideLeft, true, 100},
        {"right field", 0.0, SideRight, true, 516},
        {"x -32 is not drawn", -32.0, SideLeft, false, 68},
        {"x 384 is drawn", 384.0, SideRight, true, 900},
        {"x 385 is not drawn", 385.0, SideLeft, false, 485},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        // Here a picture of -1 gives the grey square, unlike a boss, which draws nothing for it.
        Effect effect(c.x, 300.0, c.side, -1);
        effect.draw();
        EXPECT_EQ(GfxGetPixel(c.screenX, 350) == grey, c.drawn);
        EXPECT_EQ(GfxGetPixel(c.screenX + 31, 381) == grey, c.drawn);
        EXPECT_NE(GfxGetPixel(c.screenX + 32, 350), grey);
    }

    ClearScreen();
    Effect pictured(0.0, 300.0, SideRight, SolidPicture("flash", 0, 200, 200));
    pictured.draw();
    EXPECT_EQ(GfxGetPixel(507, 341), GfxColor(0, 200, 200));
    EXPECT_EQ(GfxGetPixel(506, 341), GfxColor(0, 0, 0));
}

}  // namespace
