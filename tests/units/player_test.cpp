/*
 * Checks the player's start values, the evolution table it reads from data/evolution.txt, the
 * change of form and the drawing of its two penguins. The first update loads the table and puts
 * row 0 into use, so tests write the file before that update and take a new player whenever the
 * text changes. FormRow turns a form code into a table row, and Evolve applies that row. The
 * drawing test sets positions and the invincible timer by hand and reads pixels back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/units/drawing_fixture.h"
#include "units/player.h"

// This stands outside the unnamed namespace so that the comparison inside EXPECT_EQ, a template of
// the test library, can find it through the scope of the row type.
static bool operator==(const EvolutionRow& a, const EvolutionRow& b) {
    return a.attackPower == b.attackPower && a.attackWidth == b.attackWidth && a.attackHeight == b.attackHeight &&
           a.speed == b.speed;
}

namespace {

std::string Describe(const EvolutionRow& row) {
    return std::to_string(row.attackPower) + "," + std::to_string(row.attackWidth) + "," +
           std::to_string(row.attackHeight) + "," + std::to_string(row.speed);
}

// Row n holds 11 + n, 90 + n, 120 + n and 3 + n, so a value tells which row it came from: row 5 is
// 16, 95, 125, 8. Row 0 differs from the construction values in all four places, which makes its
// use visible.
constexpr const char* FullTable =
    "11,90,120,3\n12,91,121,4\n13,92,122,5\n14,93,123,6\n15,94,124,7\n"
    "16,95,125,8\n17,96,126,9\n18,97,127,10\n19,98,128,11\n20,99,129,12\n";

class PlayerTest : public DrawingFixture {};

TEST_F(PlayerTest, NewPlayerUsesConstructionValuesUntilItsFirstUpdateAppliesRowZero) {
    Folder().WriteFile("data/evolution.txt", FullTable);
    Player player(7);
    EXPECT_EQ(player.hp, 3);
    EXPECT_EQ(player.x, 176.0);
    EXPECT_EQ(player.y, 500.0);
    EXPECT_EQ(player.leftX, 176);
    EXPECT_EQ(player.leftY, 500);
    EXPECT_EQ(player.image, 7);
    EXPECT_EQ(player.attackPower, 10);
    EXPECT_EQ(player.attackWidth, 96);
    EXPECT_EQ(player.attackHeight, 128);
    EXPECT_EQ(player.speed, 4.0);
    EXPECT_EQ(player.attackReload, 15);
    EXPECT_EQ(player.gaugeMax, 20);

    player.update();
    EXPECT_TRUE(player.evolutionLoaded);
    EXPECT_EQ(player.attackPower, 11);
    EXPECT_EQ(player.attackWidth, 90);
    EXPECT_EQ(player.attackHeight, 120);
    EXPECT_EQ(player.speed, 3.0);

    // Later updates never read the file again.
    Folder().WriteFile("data/evolution.txt", "1,1,1,1\n");
    player.update();
    EXPECT_EQ(player.attackPower, 11);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its own arguments.
    EXPECT_EQ(player.evolutionTable[9], (EvolutionRow{20, 99, 129, 12}));
}

TEST_F(PlayerTest, EvolutionTableFileReading) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        std::vector<EvolutionRow> expected;  // rows 0..9
    };
    // A missing file and an empty one differ: without a file the rows get the construction values,
    // while an existing file leaves zeros in the rows it does not fill.
    const EvolutionRow zero = {0, 0, 0, 0};
    const EvolutionRow fallback = {10, 96, 128, 4};
    std::vector<EvolutionRow> full;
    for (int row = 0; row < EvolutionRowCount; ++row) full.push_back({11 + row, 90 + row, 120 + row, 3 + row});
    std::vector<EvolutionRow> twoRows = {{5, 6, 7, 8}, {9, 10, 11, 12}};
    twoRows.resize(EvolutionRowCount, zero);
    std::vector<EvolutionRow> blanks = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    blanks.resize(EvolutionRowCount, zero);
    const Case cases[] = {
        {"missing file falls back to the construction values", nullptr,
         std::vector<EvolutionRow>(EvolutionRowCount, fallback)},
        {"ten records", FullTable, full},
        {"short file leaves the rest at zero", "5,6,7,8\n9,10,11,12\n", twoRows},
        {"any white space separates records", "1,2,3,4 \t 5,6,7,8", blanks},
        {"letters read as zeros", "power,width\n", std::vector<EvolutionRow>(EvolutionRowCount, zero)},
        {"empty file reads as zeros", "", std::vector<EvolutionRow>(EvolutionRowCount, zero)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the text of the case before is removed first. The player
        // is new for each case because a loaded table is not read again.
        std::remove("data/evolution.txt");
        if (c.text != nullptr) Folder().WriteFile("data/evolution.txt", c.text);
        Player player(1);
        player.update();
        for (int row = 0; row < EvolutionRowCount; ++row) {
            EXPECT_EQ(player.evolutionTable[row], c.expected[row]) << "row " << row << " holds "
                                                                   << Describe(player.evolutionTable[row]);
        }
        // The first update also applies row 0, so an empty file leaves the player with attack
        // power 0 and speed 0.
        EXPECT_EQ(player.attackPower, c.expected[0].attackPower);
        EXPECT_EQ(player.speed, c.expected[0].speed);
    }
}

TEST_F(PlayerTest, FormRowMapsEveryFormAndGivesRowZeroForUnknownCodes) {
    // Forms 0 to 3 are their own row numbers. For two-digit forms, tens of 1, 2 and 3 start at
    // rows 4, 6 and 8, and a unit of 2 takes the row after: 32 gives 8 + 1 = 9. Near misses such
    // as 13 and 33 give row 0.
    const struct {
        int form;
        int row;
    } cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {11, 4},  {12, 5},   {21, 6},        {22, 7},
                 {31, 8}, {32, 9}, {4, 0},  {13, 0}, {33, 0},  {-1, 0},  {1000000, 0}};
    for (const auto& c : cases) EXPECT_EQ(FormRow(c.form), c.row) << "form " << c.form;
}

TEST_F(PlayerTest, EvolveTakesTheFormsRowAndEmptiesTheGauge) {
    Folder().WriteFile("data/evolution.txt", FullTable);
    const struct {
        const char* name;
        int form;
        EvolutionRow expected;
    } cases[] = {
        {"form 12 uses row 5", 12, {16, 95, 125, 8}},
        {"form 3 uses row 3", 3, {14, 93, 123, 6}},
        {"form 32 uses row 9", 32, {20, 99, 129, 12}},
        {"form 0 keeps the current values", 0, {11, 90, 120, 3}},
        {"an unknown form keeps the current values", 99, {11, 90, 120, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(1);
        // This update loads the table and applies row 0, which supplies the 11, 90, 120, 3 that
        // forms 0 and 99 are expected to keep. Even for those forms Evolve stores the form and
        // picture and empties the gauge.
        player.update();
        player.gauge = 20;
        player.hp = 2;
        player.Evolve(42, c.form);
        EXPECT_EQ(player.form, c.form);
        EXPECT_EQ(player.image, 42);
        EXPECT_EQ(player.gauge, 0);
        EXPECT_EQ(player.hp, 2);
        // Braces do not allow a floating-point speed to narrow to the row's whole number, hence
        // the cast below.
        EXPECT_EQ((EvolutionRow{player.attackPower, player.attackWidth, player.attackHeight,
                                static_cast<int>(player.speed)}),
                  c.expected);
    }
}

TEST_F(PlayerTest, PenguinsBlinkWhileInvincibleAndStandNineLeftFourteenAboveTheirSquares) {
    const int red = GfxColor(255, 0, 0);
    Player player(SolidPicture("penguin", 255, 0, 0));
    player.x = 200.0;
    player.y = 300.0;
    player.leftX = 152;
    player.leftY = 300;

    // Left picture corner at (152 + 91, 300 + 36), right at (200 + 507, 300 + 36).
    player.draw();
    EXPECT_EQ(GfxGetPixel(243, 336), red);
    EXPECT_EQ(GfxGetPixel(242, 336), GfxColor(0, 0, 0));
    EXPECT_EQ(GfxGetPixel(243, 335), GfxColor(0, 0, 0));
    EXPECT_EQ(GfxGetPixel(707, 336), red);
    EXPECT_EQ(GfxGetPixel(706, 336), GfxColor(0, 0, 0));

    int shown = 0;
    // The loop counts the timer down itself, as update is not called. Even values from 180 to 2
    // show both penguins and odd ones hide both, which makes 90 of the 180 draws.
    for (player.invincibleTimer = 180; player.invincibleTimer > 0; --player.invincibleTimer) {
        ClearScreen();
        player.draw();
        const bool left = GfxGetPixel(243, 336) == red;
        const bool right = GfxGetPixel(707, 336) == red;
        EXPECT_EQ(left, right) << "timer " << player.invincibleTimer;
        EXPECT_EQ(left, player.invincibleTimer % 2 == 0) << "timer " << player.invincibleTimer;
        shown += left ? 1 : 0;
    }
    EXPECT_EQ(shown, 90);
}

}  // namespace
