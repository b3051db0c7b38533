/*
 * Draws the game's HUD from small one-colour pictures and reads the result back as screen pixels
 * and recorded text draws. A test sets the scene's fields by hand (gauge, form, boss health, clear
 * counter, fight timer), calls draw() once or more, and compares pixels at fixed places with the
 * colours the fixture wrote. The fixture's SetUp puts the pictures in the test folder and hides
 * the penguins; a test that calls MakeScene again has to hide them again before drawing. Language
 * and raced run are set outside the scene, so the tests that change them put them back at the end.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "os/keyboard.h"
#include "os/language.h"
#include "scene_services/race_reference.h"
#include "tests/gameplay/play_fixture.h"
#include "tests/support/png_files.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/text_draws.h"

namespace {

using fixtures::Rgb;

// Picture colours are written red, green, blue, alpha, so the last FF means opaque. Screen pixels
// come back without the alpha byte, which is why expectations pass these values through Rgb first.
constexpr uint32_t Magenta = 0xFF00FFFF;
constexpr uint32_t Navy = 0x000080FF;
constexpr uint32_t Orange = 0xFF8000FF;
constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t IconColour = 0x102030FF;

// Takes apart a screen pixel, which has red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7,
// unlike the picture colours above.
int Red(int colour) { return (colour >> 16) & 0xFF; }
int Green(int colour) { return (colour >> 8) & 0xFF; }
int Blue(int colour) { return colour & 0xFF; }

// Each option picture is 20 x 20 of its own colour.
uint32_t OptionColour(int index) { return 0x200000FF + (static_cast<uint32_t>(index) << 24); }

// The digit strip: the cell of digit k is all red 20k + 10, so a pixel of a drawn place tells its digit.
uint32_t DigitColour(int digit) { return (static_cast<uint32_t>(20 * digit + 10) << 24) | 0x00C832FF; }
// Both marks are negative so that they cannot meet a real digit from 0 to 9. DigitAt returns
// NoDigit for a blank place; AnyDigit stands only in tables of expected places and is never
// returned.
constexpr int NoDigit = -1;
constexpr int AnyDigit = -2;

// Bosses have no picture and are drawn as cyan boxes, in the middle of each field at y 50.
constexpr double BossX = (FieldWidth - BossWidth) / 2;
// In field coordinates: a boss at y 50 covers screen rows from 100 on.
constexpr double BossY = 50;

// Finds the digit by exact colour: red 70 with the strip's fixed green and blue is a 3. The navy
// backdrop, the orange caption or a blended pixel matches no cell and gives NoDigit, so the probe
// must fall on an opaque part of a drawn cell.
int DigitAt(int x, int y) {
    const int colour = GfxGetPixel(x, y);
    for (int digit = 0; digit <= 9; ++digit) {
        if (colour == Rgb(DigitColour(digit))) return digit;
    }
    return NoDigit;
}

// Left edges of the hundreds, tens, ones, tenths and hundredths. Places stand 24 apart, the width
// of a strip cell, except for the 36 between ones and tenths, which leaves room for the decimal
// point. Tests probe 5 pixels right of an edge, well inside the cell.
constexpr int DigitPlaceX[] = {666, 690, 714, 750, 774};
constexpr int DigitProbeY = 370;

// Gives the tests a scene whose pictures can be told apart by a single pixel. Changing a picture's
// size or colour here moves or breaks the probes in the tests below.
class HudDrawTest : public PlayFixture {
protected:
    // The base SetUp has to be called by hand, and first, because the pictures are written into
    // the folder the fixture holds.
    void SetUp() override {
        PlayFixture::SetUp();
        const char* options[] = {"button01", "button02", "button03", "button11", "button12",
                                 "button21", "button22", "button31", "button32"};
        // The position in the list is the option's index: form 0 has options 0 to 2, form 2 has 5
        // and 6, and form 3 has 7 and 8. The colours differ only in red, from 0x20 to 0x28, so a
        // swapped picture shows up as a wrong pixel.
        for (int i = 0; i < 9; ++i) {
            folder.WriteFile(std::string("img/") + options[i] + ".png", fixtures::SolidPng(20, 20, OptionColour(i)));
        }
        // At 4 x 4 the frame covers just the corner of a 20 x 20 option, so one probe at the
        // corner finds the frame and another 10 pixels in still finds the option.
        folder.WriteFile("img/buttonwaku.png", fixtures::SolidPng(4, 4, Magenta));
        // Navy rather than black, so that the backdrop is not mistaken for black text or for an
        // area where nothing was drawn.
        folder.WriteFile("img/black.png", fixtures::SolidPng(800, 600, Navy));
        folder.WriteFile("img/moji1.png", fixtures::SolidPng(10, 10, Orange));
        // Ten cells of 24 pixels make the 240 of the strip: columns 0 to 23 are digit 0, and
        // columns 216 to 239 are digit 9.
        folder.WriteFile("img/moji2.png", fixtures::MakePng(240, 46, [](int x, int) { return DigitColour(x / 24); }));
        // The first form's picture has a colour of its own, so the lives test can tell it from the
        // picture of the form being played.
        folder.WriteFile("img/penguin1.png", fixtures::SolidPng(8, 8, IconColour));
        folder.WriteFile("img/penguin4.png", fixtures::SolidPng(8, 8, Orange));
        // A white corner behind "BOSS", the start of the boss bar and the lives.
        folder.WriteFile("img/layout.png", fixtures::SolidPng(200, 250, White));
        MakeScene("");
        // Hidden penguins keep the probes off them.
        penguins().invincibleTimer = 1;
    }
};

// The filling stands on row 617 and grows 16 rows per point: 5 points are 80 rows, so its top is
// 618 - 80 = 538, and 20 points reach 298. Green falls from 192 and blue from 255 in proportion to
// what is missing, cut to whole numbers: at 19 of 20 they are 9.6 and 12.75, so 9 and 12.
TEST_F(HudDrawTest, GaugeFillsUpwardTurningRedAndItsFrameTurnsYellowWhenFull) {
    const struct {
        const char* name;
        int gauge;
        int top;     // first row of the filling
        int colour;  // of the filling
        int frame;
    } cases[] = {
        {"empty", 0, 618, 0, GfxColor(0, 0, 0)},
        {"5 of 20", 5, 538, GfxColor(255, 144, 191), GfxColor(0, 0, 0)},
        {"10 of 20", 10, 458, GfxColor(255, 96, 127), GfxColor(0, 0, 0)},
        {"19 of 20", 19, 314, GfxColor(255, 9, 12), GfxColor(0, 0, 0)},
        {"full", 20, 298, GfxColor(255, 0, 0), GfxColor(255, 255, 0)},
    };
    const int white = GfxColor(255, 255, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        penguins().gauge = c.gauge;
        scene->draw();
        // One probe on the left edge and one at the lower right, so a frame only partly recoloured
        // is noticed.
        EXPECT_EQ(GfxGetPixel(13, 400), c.frame);
        EXPECT_EQ(GfxGetPixel(46, 619), c.frame);
        EXPECT_EQ(GfxGetPixel(15, 298), c.top == 298 ? c.colour : white);
        // The row just above the filling is still unfilled white, except when full, where it is
        // already the frame. Together with the next probe this pins the top edge to the exact row.
        EXPECT_EQ(GfxGetPixel(30, c.top - 1), c.top == 298 ? c.frame : white);
        // An empty gauge has no filling to probe, since row 618 is already the frame.
        if (c.top < 618) {
            EXPECT_EQ(GfxGetPixel(30, c.top), c.colour);
            EXPECT_EQ(GfxGetPixel(44, 617), c.colour);
        }
        EXPECT_EQ(GfxGetPixel(30, 618), c.frame);
    }
}

// The bar is 700 pixels wide from x 198 and shows the sum of both healths over the sum of both
// full healths. The killer whales have 400 each, so -100 + 300 = 200 of 800 gives 175 pixels and
// an end at 373. A boss beaten below 0 takes from the other's share, and a sum of 0 removes the
// whole bar, its black ground included.
TEST_F(HudDrawTest, BossBarShowsWhatIsLeftOfBothBossesTogether) {
    const struct {
        const char* name;
        bool fight;
        int kind;
        int rightHp, leftHp;
        int end;  // first column past the green; 0: no bar
    } cases[] = {
        {"full health", true, BossKindQueenFish, 200, 200, 898},
        {"both at half", true, BossKindQueenFish, 100, 100, 548},
        {"one beaten below 0, the other at 300 of 400", true, BossKindKillerWhale, -100, 300, 373},
        {"a sum of 0 shows no bar", true, BossKindQueenFish, -10, 10, 0},
        {"no fight, no bar", false, BossKindQueenFish, 200, 200, 0},
    };
    const int green = GfxColor(0, 255, 0);
    const int black = GfxColor(0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        penguins().invincibleTimer = 1;
        PutBosses(*scene, BossX, BossY, c.rightHp, BossX, BossY, c.leftHp, c.kind);
        // Set after PutBosses, which starts a fight itself, so that the last case has bosses with
        // full health but no fight.
        scene->bossFight = c.fight;
        scene->draw();
        if (c.end == 0) {
            // Without a bar the white corner of the layout picture shows through at the place
            // where the black ground would be.
            EXPECT_EQ(GfxGetPixel(197, 20), GfxColor(255, 255, 255));
            EXPECT_EQ(CountPixels(196, 7, 900, 42, green), 0);
            continue;
        }
        EXPECT_EQ(GfxGetPixel(197, 20), black);
        EXPECT_EQ(GfxGetPixel(198, 9), green);
        EXPECT_EQ(GfxGetPixel(c.end - 1, 39), green);
        EXPECT_EQ(GfxGetPixel(c.end, 20), black);
        EXPECT_EQ(GfxGetPixel(c.end + 1, 20), black);
        EXPECT_EQ(GfxGetPixel(198, 8), black);
        // The green covers rows 9 to 39, which is 31 rows. The exact count shows that the bar is
        // solid and that no green lies outside it: at half health 350 * 31 = 10850 pixels.
        EXPECT_EQ(CountPixels(196, 7, 900, 42, green), (c.end - 198) * 31);
    }
}

// Options start at x 25, 350 and 675 when a form has three and at 150 and 650 when it has two,
// with their top at y 700. Probes at y 710 look at the option itself, probes at y 700 at the
// corner the frame covers. Form 12 has no options, and then even the frame for choice 0 must stay
// away.
TEST_F(HudDrawTest, TheFormsOptionsWithTheFrameOnTheChoice) {
    struct Probe {
        int x, y;
        int colour;
    };
    const int black = GfxColor(0, 0, 0);
    const int frame = Rgb(Magenta);
    auto option = [](int index) { return Rgb(OptionColour(index)); };
    const struct {
        const char* name;
        int form;
        int choice;
        std::vector<Probe> probes;
    } cases[] = {
        {"form 0, choice 1",
         0,
         1,
         {{35, 710, option(0)}, {360, 710, option(1)}, {685, 710, option(2)}, {350, 700, frame}, {25, 700, option(0)},
          {675, 700, option(2)}}},
        {"form 0, choice 2", 0, 2, {{675, 700, frame}, {350, 700, option(1)}}},
        {"form 2, choice 1",
         2,
         1,
         {{160, 710, option(5)}, {660, 710, option(6)}, {650, 700, frame}, {150, 700, option(5)}, {35, 710, black}}},
        {"form 3, choice 0", 3, 0, {{150, 700, frame}, {660, 710, option(8)}}},
        {"form 12: the bottom band is empty",
         12,
         0,
         {{35, 710, black}, {160, 710, black}, {360, 710, black}, {660, 710, black}, {150, 700, black}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        penguins().form = c.form;
        scene->evolutionChoice = c.choice;
        scene->draw();
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(GfxGetPixel(probe.x, probe.y), probe.colour) << "at " << probe.x << ", " << probe.y;
        }
    }
}

// The penguins are given form 3 and its picture, yet the icon over the lives must keep the first
// form's colour. The label and the number of lives are looked for as black pixels on the white
// corner of the layout picture, so their exact glyphs do not matter.
TEST_F(HudDrawTest, BossLabelOnlyInAFightAndTheLivesUnderTheStartingFormsPicture) {
    TxtSetSize(32);
    const int black = GfxColor(0, 0, 0);
    for (const bool fight : {false, true}) {
        SCOPED_TRACE(fight ? "in a boss fight" : "before the fight");
        MakeScene("");
        penguins().invincibleTimer = 1;
        penguins().form = 3;
        penguins().image = scene->penguinImages[3];
        if (fight) PutBosses(*scene, BossX, BossY, 200, BossX, BossY, 200);
        scene->draw();
        EXPECT_EQ(CountPixels(110, 10, 190, 42, black) > 0, fight);
        EXPECT_EQ(GfxGetPixel(24, 154), Rgb(IconColour));
        EXPECT_GT(CountPixels(20, 200, 100, 232, black), 0);
    }
}

// The clock shows the fight's frames as the ranking writes a time, right of the boss bar in the top band (no glyph
// on the bar or past the screen's edge), and only while the fight lasts.
TEST_F(HudDrawTest, FightClockShowsTheFightsTimeBesideTheBarOnlyInAFight) {
    // Sixty frames are a second, rounded to the nearest hundredth: 1234 / 60 = 20.567 is written
    // 20.57. Short times are padded with a blank to five characters, and 1000 seconds simply grow
    // wider, which makes that case the tightest for the right edge.
    const struct {
        int bossTimer;
        const char* shown;
    } cases[] = {{0, " 0.00"}, {599, " 9.98"}, {1234, "20.57"}, {60000, "1000.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        MakeScene("");
        penguins().invincibleTimer = 1;
        PutBosses(*scene, BossX, BossY, 200, BossX, BossY, 200);
        scene->bossTimer = c.bossTimer;
        TextDrawRecorder recorder;
        scene->draw();
        const auto clock = std::find_if(TextDrawRecorder::Drawn().begin(), TextDrawRecorder::Drawn().end(),
                                        [&](const DrawnText& drawn) { return drawn.text == c.shown; });
        ASSERT_NE(clock, TextDrawRecorder::Drawn().end());
        ASSERT_FALSE(clock->boxes.empty());
        for (const TxtGlyphBox& box : clock->boxes) {
            // The bar's green ends at x 898 at the latest, so glyphs right of 903 keep clear of it
            // and its border.
            EXPECT_GT(box.left, 903);
            EXPECT_LE(box.right, 1000);
            EXPECT_GE(box.top, 4);
            EXPECT_LE(box.bottom, 46);
        }
    }
    // The same timer value as in the second case but without a fight: the text must be missing
    // although the timer is not 0.
    MakeScene("");
    penguins().invincibleTimer = 1;
    scene->bossTimer = 599;
    TextDrawRecorder recorder;
    scene->draw();
    for (const DrawnText& drawn : TextDrawRecorder::Drawn()) EXPECT_NE(drawn.text, " 9.98");
}

// The frame picture does not name the keys: the HUD writes them from the bindings in force, in the band right of
// the right field (x from 906, above the options' band), large enough to read at the game's own scale, a line
// too wide for the band broken at its " / ".
TEST_F(HudDrawTest, TheKeysHintFollowsTheBindingsInBothLanguagesAndFitsItsBand) {
    // Evolve takes the up arrow and up takes C, so the two actions trade keys. A hint that still
    // named the default key for evolve would show C instead of the arrow.
    KeyBindingTable rebound = DefaultKeyBindings;
    rebound[ActionSelectLeft] = 'Q';
    rebound[ActionSelectRight] = VK_SPACE;
    rebound[ActionEvolve] = VK_UP;
    rebound[ActionUp] = 'C';
    const struct {
        const char* name;
        const char* language;
        KeyBindingTable keys;
        std::vector<std::string> lines;
    } cases[] = {
        {"the default keys", Japanese, DefaultKeyBindings, {"A / S", "選択", "C", "進化"}},
        {"the default keys in English", English, DefaultKeyBindings, {"A / S", "choose", "C", "evolve"}},
        {"rebound", Japanese, rebound, {"Q / Space", "選択", "↑", "進化"}},
        {"rebound in English", English, rebound, {"Q / Space", "choose", "↑", "evolve"}},
    };
    const TextDrawRecorder recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UseLanguage(c.language));
        KeyBindings = c.keys;
        TextDrawRecorder::Drawn().clear();
        scene->draw();
        GfxPresent();
        std::vector<std::string> lines;
        int tallest = 0;
        for (const DrawnText& text : TextDrawRecorder::Drawn()) {
            // Leaves out the HUD's other texts by where they start, since the recorder notes text
            // from the whole screen. The lines that remain are compared in the order they were
            // drawn.
            if (text.boxes.empty() || text.boxes.front().left < 906) continue;
            lines.push_back(text.text);
            EXPECT_EQ(text.missingGlyphs, 0) << text.text;
            for (const TxtGlyphBox& box : text.boxes) {
                EXPECT_LE(box.right, 1000) << text.text;
                EXPECT_GE(box.top, 50) << text.text;
                EXPECT_LE(box.bottom, 650) << text.text;
                // The tallest glyph stands for the text size, because marks such as the slash or a
                // small letter may be lower than the rest.
                tallest = std::max(tallest, box.bottom - box.top);
            }
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_GE(tallest, 14) << "as large as the menus' small text";
    }
    // The language outlives the scene, so the last case's English must not reach the tests that
    // follow.
    UseLanguage(Japanese);
}

// The alpha falls as 255 * (60 - counter) / 60, cut to a whole number: 127 at 30 and 4 at 59. Cyan
// over white changes only in red, so alpha 127 leaves 255 - 127 = 128. Frame 60 lies between the
// two phases and shows neither the bosses nor the backdrop.
TEST_F(HudDrawTest, ClearOverlayFadesTheBossesThenShowsBackdropCaptionAndTime) {
    const int white = GfxColor(255, 255, 255);
    const struct {
        const char* name;
        int clearCounter;
        int bossRed;  // red of the faded cyan box over the white field; -1: no box
        bool backdrop;
    } cases[] = {
        {"the first frame: opaque", 0, 0, false},
        {"half way: alpha 127", 30, 128, false},
        {"the last fading frame: alpha 4", 59, 251, false},
        {"exactly 60: nothing", 60, -1, false},
        {"61: backdrop, caption and rolling time", 61, -1, true},
        {"much later", 400, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        penguins().invincibleTimer = 1;
        PutBosses(*scene, BossX, BossY, -5, BossX, BossY, 0);
        // Ends the fight that PutBosses started, as the overlay belongs to a cleared stage with
        // both bosses at 0 health or below.
        scene->bossFight = false;
        scene->stageCleared = true;
        scene->clearCounter = c.clearCounter;
        scene->bossTimer = 5025;
        scene->attackShowTimer = 5;
        scene->draw();
        EXPECT_EQ(scene->attackShowTimer, 5) << "the attack picture waits";
        // The right boss's box spans screen x 644..772, y 100..164; the left one's 228..356.
        for (const int x : {700, 300}) {
            const int colour = GfxGetPixel(x, 130);
            if (c.bossRed >= 0) {
                // Blending may round either way, so red is allowed to be off by 2; green and blue
                // are 255 in both colours and stay exact.
                EXPECT_NEAR(Red(colour), c.bossRed, 2) << x;
                EXPECT_EQ(Green(colour), 255) << x;
                EXPECT_EQ(Blue(colour), 255) << x;
            } else {
                EXPECT_EQ(colour, c.backdrop ? Rgb(Navy) : white) << x;
            }
        }
        EXPECT_EQ(GfxGetPixel(570, 255), c.backdrop ? Rgb(Orange) : white);
        // Probes the ones place because it holds a digit whenever the time is drawn, while the
        // hundreds and tens may be blank.
        EXPECT_EQ(DigitAt(DigitPlaceX[2] + 5, DigitProbeY) != NoDigit, c.backdrop);
    }
}

// Once the time has settled, a whole game's clear shows the stage against the raced run's same stage and the
// total so far against the run's, each in its side's colour; a practice, an unsettled time or no raced run show
// none.
TEST_F(HudDrawTest, ClearSplitsShowTheStageAndTheTotalSoFarAgainstTheRacedRun) {
    // Frames of the single stages, not running totals. In stage 1, 1093 - 1000 = 93 frames is
    // +1.55. In stage 2, 1900 - 2000 = -100 frames is -1.67, while the total 1100 + 1900 equals
    // 1000 + 2000 and is even. The counters 159 and 160 mark the exact frame on which the splits
    // appear.
    const RaceReference reference{{1000, 2000, 3000}};
    const struct {
        const char* name;
        bool racing;
        bool practice;
        int stage, clearCounter, bossTimer;
        const char* stageSplit;  // nullptr: no splits
        const char* totalSplit;
    } cases[] = {
        {"stage 1 slower", true, false, 1, 160, 1093, "+1.55", "+1.55"},
        {"stage 2 faster, the total even", true, false, 2, 400, 1900, "-1.67", "±0.00"},
        {"the time still rolling", true, false, 2, 159, 1900, nullptr, nullptr},
        {"a practice", true, true, 2, 400, 1900, nullptr, nullptr},
        {"racing nothing", false, false, 2, 400, 1900, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        UseRaceReference(c.racing ? std::optional<RaceReference>(reference) : std::nullopt);
        penguins().invincibleTimer = 1;
        scene->stageIndex = c.stage;
        scene->practice = c.practice;
        // The first stage's time counts towards the total in stage 2. In the stage 1 case it must
        // be ignored, because the current stage's time comes from bossTimer; using 1100 there
        // would give +1.67.
        scene->stageFrames[0] = 1100;
        scene->stageCleared = true;
        scene->clearCounter = c.clearCounter;
        scene->bossTimer = c.bossTimer;
        TextDrawRecorder recorder;
        scene->draw();
        std::vector<std::string> splits;
        for (const DrawnText& drawn : TextDrawRecorder::Drawn()) {
            // The plus-minus sign takes more than one byte, so it is matched as a string here, and
            // below an even split is recognised by its first byte being neither plus nor minus.
            const bool withSign = drawn.text.starts_with('+') || drawn.text.starts_with('-');
            if (!withSign && !drawn.text.starts_with("±")) continue;
            splits.push_back(drawn.text);
            const bool faster = drawn.text[0] == '-';
            const bool even = drawn.text[0] != '+' && !faster;
            const int colour =
                even ? GfxColor(255, 255, 255) : faster ? GfxColor(64, 224, 64) : GfxColor(255, 72, 72);
            ASSERT_FALSE(drawn.boxes.empty());
            const TxtGlyphBox& sign = drawn.boxes.front();
            // Looks for the side's colour inside the sign's own box, so a white or differently
            // coloured text elsewhere on the screen cannot satisfy it.
            EXPECT_GT(CountPixels(sign.left, sign.top, sign.right, sign.bottom, colour), 0) << drawn.text;
        }
        if (c.stageSplit == nullptr) {
            EXPECT_TRUE(splits.empty());
        } else {
            EXPECT_EQ(splits, (std::vector<std::string>{c.stageSplit, c.totalSplit}));
        }
    }
    // The raced run is kept outside the scene and would otherwise still be compared against in
    // later tests.
    UseRaceReference(std::nullopt);
}

// Places settle from the left: the hundreds by counter 120, the ones by 149 and the last by 160.
// Unlike the fight clock this time is cut, not rounded, so one frame, 0.0167 s, shows 0.01. Zeros
// left of the ones are blank once settled, but a zero after a shown digit stays. The largest frame
// count fits an int, but its hundredfold does not, so the limit of 999.99 must hold without an
// overflow on the way.
TEST_F(HudDrawTest, StageTimeRollsUntilEachPlaceSettlesAndLeadingZerosStayBlank) {
    const struct {
        const char* name;
        int frames;
        int clearCounter;
        std::vector<int> places;  // NoDigit: blank; AnyDigit: still rolling
    } cases[] = {
        {"83.75 s settled", 5025, 160, {NoDigit, 8, 3, 7, 5}},
        {"83.75 s, the tenths and hundredths still rolling", 5025, 149, {NoDigit, 8, 3, AnyDigit, AnyDigit}},
        {"83.75 s at 120: only the hundreds settled", 5025, 120, {NoDigit, AnyDigit, AnyDigit, AnyDigit, AnyDigit}},
        {"at 61 every place rolls, leading ones too", 5025, 61, {AnyDigit, AnyDigit, AnyDigit, AnyDigit, AnyDigit}},
        {"100.00 s: the tens' zero is shown", 6000, 200, {1, 0, 0, 0, 0}},
        {"10.00 s", 600, 200, {NoDigit, 1, 0, 0, 0}},
        {"0.50 s: the ones' zero is shown", 30, 200, {NoDigit, NoDigit, 0, 5, 0}},
        {"one frame is 0.01 s", 1, 200, {NoDigit, NoDigit, 0, 0, 1}},
        {"999.98 s", 59999, 200, {9, 9, 9, 9, 8}},
        {"1000 s and more stop at 999.99 instead of wrapping", 60000, 200, {9, 9, 9, 9, 9}},
        {"a fight of years", 2000000000, 200, {9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->stageCleared = true;
        scene->clearCounter = c.clearCounter;
        scene->bossTimer = c.frames;
        // One set per place gathers what the thirty draws showed there. A settled place must leave
        // exactly one value in its set, so a digit that flickers even once fails as surely as a
        // wrong one.
        std::vector<std::set<int>> seen(5);
        for (int draw = 0; draw < 30; ++draw) {
            scene->draw();
            for (int place = 0; place < 5; ++place) seen[place].insert(DigitAt(DigitPlaceX[place] + 5, DigitProbeY));
        }
        for (int place = 0; place < 5; ++place) {
            SCOPED_TRACE("place " + std::to_string(place));
            if (c.places[place] == AnyDigit) {
                // Drawn anew every frame: thirty draws show several digits, never a blank.
                EXPECT_EQ(seen[place].count(NoDigit), 0u);
                EXPECT_GT(seen[place].size(), 1u);
            } else {
                EXPECT_EQ(seen[place], std::set<int>{c.places[place]});
            }
        }
    }
}

}  // namespace
