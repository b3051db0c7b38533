/*
 * Draws text through the kit onto a headless screen and judges it by the pixels left there, mostly
 * by comparing two renderings or the box around the ink. The fixture clears the screen to white
 * before each test, so a pixel that is not white counts as ink. A test that draws twice takes its
 * first reading before the next clear wipes it. The later tests also measure widths and read the
 * glyph boxes that a recorder collects from the draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/support/headless_kit.h"
#include "tests/support/text_draws.h"

namespace {

constexpr int White = 0xFFFFFF;
constexpr int Ink = 0x1040C0;

// The pixels of a square cell at (x, y), true where ink is.
std::vector<bool> Cell(int x, int y, int side) {
    // Filled row by row, so a pixel's index is (row - y) * side + (column - x). Two cells of the
    // same side can therefore be compared wherever on the screen they were taken.
    std::vector<bool> cell;
    for (int row = y; row < y + side; ++row)
        for (int column = x; column < x + side; ++column) cell.push_back(GfxGetPixel(column, row) != White);
    return cell;
}

class TextTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        // White is what Cell and FindInk are given as background; on a screen of another colour
        // the bare ground would read as ink.
        ClearScreen(White);
    }
};

TEST_F(TextTest, InkIsTheTextColourAndStaysInsideTheTextBox) {
    struct Case {
        const char* name;
        const char* text;
        int size;
        int columns;  // of half the size each: ASCII takes one, Japanese two
    } cases[] = {
        {"capitals", "ABCXYZ", 16, 6},
        {"descenders", "gjpqy|_", 16, 7},
        {"accents", "ÀÉÎÕÜ", 16, 5},
        {"japanese", "日本語のテキスト", 16, 16},
        {"large mixed", "Stage 3 ボス", 32, 12},
        {"huge", "Wg", 92, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ClearScreen(White);
        ASSERT_EQ(TxtSetSize(row.size), 0);
        ASSERT_EQ(TxtDraw(100, 200, row.text, Ink, 0), 0);
        const std::vector<int> screen = Screen();
        const InkBox ink = FindInk(screen, White);
        // The bounds below say nothing about a text that left no ink, so that is ruled out first.
        ASSERT_FALSE(ink.Empty());
        for (int pixel : screen) ASSERT_TRUE(pixel == White || pixel == Ink) << std::hex << pixel << ": not smoothed";
        EXPECT_GE(ink.left, 100);
        EXPECT_GE(ink.top, 200);
        // Eight Japanese characters at 16 take 16 half columns, so their ink must end by 100 + 16
        // * 16 / 2 = 228. The mixed text at 32 has 8 ASCII and 2 Japanese characters, 12 columns,
        // and ends by 292.
        EXPECT_LE(ink.right, 100 + row.columns * row.size / 2);
        EXPECT_LE(ink.bottom, 200 + row.size);
    }
}

TEST_F(TextTest, JapaneseDrawsItsOwnGlyphsNotTheMissingGlyphBox) {
    TxtSetSize(32);
    const char* texts[] = {"あ", "い", "漢", "\xEE\x80\x80" /* U+E000, which no face draws */};
    std::vector<std::vector<bool>> cells;
    for (const char* text : texts) {
        ClearScreen(White);
        TxtDraw(0, 0, text, Ink, 0);
        cells.push_back(Cell(0, 0, 32));
    }
    // A face without Japanese would draw the first three texts as the same box as the fourth.
    // Comparing all six pairs shows that they differ from that box and from one another.
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j) EXPECT_NE(cells[i], cells[j]) << texts[i] << " vs " << texts[j];
}

TEST_F(TextTest, DefaultFontIsFixedPitchAndBoldAtSixteen) {
    ClearScreen(White);
    TxtDraw(0, 0, "iiiiX", Ink, 0);
    // At 16 an ASCII letter advances 8 pixels, so four letters put the X at 4 * 8 = 32.
    const std::vector<bool> afterNarrow = Cell(32, 0, 16);
    ClearScreen(White);
    TxtDraw(0, 0, "WWWWX", Ink, 0);
    EXPECT_EQ(Cell(32, 0, 16), afterNarrow) << "X lands in the same place after narrow and wide letters";

    ClearScreen(White);
    TxtDraw(0, 0, "l", Ink, 0);
    int widest = 0;
    for (int y = 0; y < 16; ++y) {
        int run = 0;
        for (int x = 0; x < 8; ++x) run += GfxGetPixel(x, y) == Ink;
        widest = std::max(widest, run);
    }
    EXPECT_GE(widest, 2) << "a bold stem is more than one pixel wide";
}

TEST_F(TextTest, InvalidUtf8DrawsReplacementCharacters) {
    // FF cannot start a character, C3 needs a continuation byte but meets B, and E3 81 lacks its
    // third byte. The expected text has one U+FFFD per bad byte, so E3 81 gives two. The literal
    // is split before B because the hex escape would otherwise take B in as another digit.
    TxtDraw(0, 0, "A\xFF\xC3" "B\xE3\x81", Ink, 0);
    const std::vector<int> invalid = Screen();
    ClearScreen(White);
    TxtDraw(0, 0, "A\uFFFD\uFFFDB\uFFFD\uFFFD", Ink, 0);
    EXPECT_EQ(Screen(), invalid);
}

TEST_F(TextTest, FormatFollowsPrintfAndStopsAt2048Bytes) {
    TxtDrawFormat(0, 0, Ink, "%d%% %s", 42, "ok");
    const std::vector<int> formatted = Screen();
    ClearScreen(White);
    // TxtDraw takes its text as it stands, so one % here matches the %% of the format.
    TxtDraw(0, 0, "42% ok", Ink, 0);
    EXPECT_EQ(Screen(), formatted);

    // The second line starts at byte 2047: within the limit when the first line is one byte shorter.
    struct Case {
        const char* name;
        int firstLineBytes;
        bool secondLineShows;
    } cases[] = {{"fits", 2045, true}, {"cut", 2046, false}};
    for (const Case& row : cases) {
        ClearScreen(White);
        // With 2045 letters the newline is byte 2046 and the first Z is byte 2047, which still
        // shows. With 2046 letters the first Z would be byte 2048 and the second line stays blank.
        const std::string first(row.firstLineBytes, 'x');
        TxtDrawFormat(0, 0, Ink, "%s\n%s", first.c_str(), "ZZZZ");
        // Paints over the first line, so that ink found afterwards can come from the second line
        // alone.
        GfxFillBox(0, 0, KitScreenWidth, 16, White, 1);
        EXPECT_EQ(FindInk(Screen(), White).Empty(), !row.secondLineShows) << row.name;
    }
}

TEST_F(TextTest, ClipAreaAndBlendModeApplyToText) {
    TxtSetSize(32);
    // Six letters at 32 would take 96 x 32 pixels, so this area cuts the text both on the right
    // and at the bottom.
    GfxSetClipArea(0, 0, 40, 20);
    TxtDraw(0, 0, "ABCDEF", Ink, 0);
    const InkBox clipped = FindInk(Screen(), White);
    ASSERT_FALSE(clipped.Empty());
    EXPECT_LE(clipped.right, 40);
    EXPECT_LE(clipped.bottom, 20);

    ClearScreen(White);
    GfxSetBlendMode(1, 128);
    TxtDraw(0, 0, "ABCDEF", 0x000000, 0);
    // Black blended half over white gives 127 or 128 a channel, depending on rounding, and both
    // pass. A pixel blended twice would be darker and fail.
    for (int pixel : Screen()) ASSERT_TRUE(pixel == White || pixel == 0x7F7F7F || pixel == 0x808080) << std::hex << pixel;
    EXPECT_FALSE(FindInk(Screen(), White).Empty());
}

TEST_F(TextTest, SizeStaysUntilSetAndSetsTheLineHeight) {
    TxtSetSize(48);
    TxtDraw(0, 0, "H\nH", Ink, 0);
    const InkBox two = FindInk(Screen(), White);
    EXPECT_GT(two.bottom, 48) << "the second line starts one size lower";
    // From the top of the first H to the bottom of the second is one line of 48 plus the height of
    // an H, which is more than 20 at this size.
    EXPECT_GT(two.bottom - two.top, 48 + 20);
    EXPECT_EQ(TxtSetSize(0), -1);
    ClearScreen(White);
    TxtDraw(0, 0, "H", Ink, 0);
    EXPECT_GT(FindInk(Screen(), White).bottom, 30) << "a refused size leaves 48 in force";
}

TEST_F(TextTest, CreatedFontsDrawAndUnknownFacesGetAFixedPitchSubstitute) {
    // Where -1 is passed, the font must come out like the default one, weight included, or the two
    // screens would differ.
    const int same = FontCreate("IPAGothic", 16, -1, -1, -1, -1, 0, -1, -1);
    ASSERT_GT(same, 0);
    FontDrawFormat(10, 10, Ink, same, "%s", "Floeward 氷");
    const std::vector<int> created = Screen();
    ClearScreen(White);
    TxtDraw(10, 10, "Floeward 氷", Ink, 0);
    EXPECT_EQ(Screen(), created) << "the default font is IPAGothic, bold, at 16";

    const int big = FontCreate("BigFont", 96, -1, -1, -1, -1, 0, -1, -1);
    ASSERT_GT(big, 0);
    ClearScreen(White);
    FontDrawFormat(0, 0, Ink, big, "iiX");
    // At 96 an ASCII letter advances 48, so X fills the column from 96 to 144. The cell from 104
    // to 140 lies inside it, clear of the letters before.
    const std::vector<bool> afterNarrow = Cell(104, 20, 36);
    // Two blank cells would also compare equal, so the cell must hold ink for the comparison to
    // mean anything.
    ASSERT_NE(std::count(afterNarrow.begin(), afterNarrow.end(), true), 0);
    ClearScreen(White);
    FontDrawFormat(0, 0, Ink, big, "WWX");
    EXPECT_EQ(Cell(104, 20, 36), afterNarrow) << "X sits in the same place after ii and WW";
    const InkBox ink = FindInk(Screen(), White);
    EXPECT_GT(ink.bottom - ink.top, 50) << "drawn at its own size";
    EXPECT_LE(ink.bottom, 96);
}

// A text centred by its width lands where its ink says: the width is how far its pen goes.
TEST_F(TextTest, TextWidthIsHowFarTheTextGoes) {
    const int font = FontCreate("Width", 20, 3, -1, -1, -1, 0, -1, -1);
    ASSERT_GT(font, 0);
    // At size 20 an ASCII character is 10 wide and a Japanese one 20. The middle line of the third
    // case is the longest, 3 * 20 + 3 * 10 = 90.
    const struct {
        const char* name;
        const char* text;
        int width;
    } cases[] = {
        {"ASCII is half the size wide", "A / S", 50},
        {"Japanese the whole size", "選択", 40},
        {"the longest line of several", "AB\n選択のABC\nA", 90},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FontTextWidth(font, c.text), c.width);
    }
    ClearScreen(White);
    FontDrawFormat(100, 100, Ink, font, "%s", "WWW");
    const InkBox ink = FindInk(Screen(), White);
    // Three letters measure 30 and two measure 20, so the ink must end past 120 and no further
    // than 130.
    EXPECT_LE(ink.right, 100 + FontTextWidth(font, "WWW"));
    EXPECT_GT(ink.right, 100 + FontTextWidth(font, "WW"));
    // The -1 of a refusal stays distinct from the 0 that an empty text measures.
    EXPECT_EQ(FontTextWidth(font, nullptr), -1);
    FontDelete(font);
    EXPECT_EQ(FontTextWidth(font, "A"), -1) << "a deleted font";
}

}  // namespace

namespace {

TEST_F(TextTest, ObservedDrawsGiveEachInkedGlyphsBoxAndCountMissingGlyphs) {
    struct Case {
        const char* name;
        const char* text;
        // Counts glyphs with ink, not characters: the space gives no box, while the character the
        // face lacks gives one for its substitute as well as counting as missing.
        int boxes;
        int missing;
    } cases[] = {
        {"a space has no ink", "A B", 2, 0},
        {"Japanese has its glyphs", "決定", 2, 0},
        {"a character the face lacks", "A\U0001F600", 2, 1},
    };
    TxtSetSize(32);
    std::vector<DrawnText>& observed = TextDrawRecorder::Drawn();
    // Held by pointer so that the test can end the recording before its last draw. The list it
    // fills is reached through a static function and is read both before and after the recorder's
    // life.
    auto recorder = std::make_unique<TextDrawRecorder>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        observed.clear();
        TxtDrawFormat(100, 200, Ink, "%s", c.text);
        ASSERT_EQ(observed.size(), 1u);
        EXPECT_EQ(observed[0].text, c.text);
        EXPECT_EQ(static_cast<int>(observed[0].boxes.size()), c.boxes);
        EXPECT_EQ(observed[0].missingGlyphs, c.missing);
        // The first glyph's ink lies inside its 16-pixel cell of the 32-pixel line.
        const TxtGlyphBox& first = observed[0].boxes[0];
        // The width allowed is the full 32 because the Japanese case begins with a full-width
        // glyph.
        EXPECT_TRUE(first.left >= 100 && first.right <= 100 + 32 && first.top >= 200 && first.bottom <= 232);
    }
    recorder.reset();
    observed.clear();
    TxtDraw(0, 0, "A", Ink, 0);
    EXPECT_TRUE(observed.empty());
}

}  // namespace
