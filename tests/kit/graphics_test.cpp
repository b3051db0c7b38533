/*
 * Checks what the kit's drawing calls leave in the back buffer: fills, outlines, clipping,
 * blending, picture draws, and saved or captured frames. A typical test paints the screen one
 * known colour, draws, then reads pixels back, singly with GfxGetPixel or all at once with
 * Screen(). ExpectPainted compares every pixel with a rectangle, ExpectBlend compares one pixel
 * with the blend formula, and FindInk gives the bounds of whatever changed. Pictures are written
 * as PNG files first and loaded by relative name, so their colours are known exactly. Many tests
 * run a table of rows on one kit, so each row has to repaint the screen before it draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/png_image.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/headless_kit.h"
#include "tests/support/png_files.h"

namespace {

constexpr int Grey = 0x808080;
constexpr int Red = 0xFF0000;
constexpr int Blue = 0x0000FF;

// Half-open like the kit's own boxes: x2 and y2 lie just outside. {0, 0, 0, 0} therefore contains
// no pixel, and the tables use it for "nothing is painted".
struct Rect {
    int x1, y1, x2, y2;
    bool Contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

// Every pixel inside `painted` must be `inside`, every other one `outside`.
void ExpectPainted(const std::vector<int>& screen, const Rect& painted, int inside, int outside) {
    int wrong = 0;
    for (int y = 0; y < KitScreenHeight; ++y) {
        for (int x = 0; x < KitScreenWidth; ++x) {
            const int expected = painted.Contains(x, y) ? inside : outside;
            // The count goes up only on a mismatch, because && stops before it otherwise. All
            // wrong pixels are counted but only the first three are printed, so a wholly wrong
            // screen does not give 800,000 messages.
            if (screen[static_cast<size_t>(y) * KitScreenWidth + x] != expected && wrong++ < 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << screen[static_cast<size_t>(y) * KitScreenWidth + x] << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Shift 16 takes red, 8 green and 0 blue: Channel(0xC86400, 8) is 0x64, or 100.
int Channel(int colour, int shift) { return (colour >> shift) & 0xFF; }

// One channel of `top` laid over `bottom` with opacity alpha / 255, to within pixman's rounding.
void ExpectBlend(int actual, int top, int bottom, int alpha, const std::string& row) {
    for (int shift : {16, 8, 0}) {
        // With 0x0032FF over 0xC86400 at alpha 64, red is (0 * 64 + 200 * 191) / 255 = 149.8, so a
        // drawn 150 passes. The division is in floating point so that the expected value brings no
        // rounding of its own.
        const double expected = (Channel(top, shift) * alpha + Channel(bottom, shift) * (255 - alpha)) / 255.0;
        EXPECT_NEAR(Channel(actual, shift), expected, 1.0) << row << ", channel shift " << shift;
    }
}

// A picture whose every pixel tells where it is: red = x & 255, green = y & 255, blue = high bits.
int PositionColour(int x, int y) { return GfxColor(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)); }

// Pixels go in row by row, the order WriteArgbPng is given everywhere here, each with full alpha.
// As an example, (300, 230) becomes 0x2CE610: 300 & 255 is 0x2C, 230 is 0xE6, and the blue 0x10
// records that x is past 255. A draw that is off by 256 pixels therefore still shows.
std::vector<uint32_t> PositionPicture(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(0xFF000000u | static_cast<uint32_t>(PositionColour(x, y)));
    return pixels;
}

using GraphicsTest = HeadlessKitTest;

TEST_F(GraphicsTest, ColourEncodingAndPixelsOutsideTheScreen) {
    EXPECT_EQ(GfxColor(0x12, 0x34, 0x56), 0x123456);
    EXPECT_EQ(GfxColor(255, 255, 255), 0xFFFFFF);
    EXPECT_EQ(GfxGetPixel(0, 0), 0) << "a new back buffer is black";
    // The right and bottom edges are exclusive, so this box is exactly the last pixel of the
    // screen.
    GfxFillBox(999, 799, 1000, 800, GfxColor(1, 2, 3), 1);
    EXPECT_EQ(GfxGetPixel(999, 799), 0x010203);
    // One point just beyond each edge. The -1 cannot be mistaken for a colour, since colours run
    // from 0 to 0xFFFFFF.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {1000, 0}, {0, 800}}) EXPECT_EQ(GfxGetPixel(x, y), -1);
    EXPECT_EQ(GfxDrawToBackBuffer(GfxBackBuffer), 0);
    EXPECT_EQ(GfxDrawToBackBuffer(0), -1);
}

// A replay checked headless draws every frame but never needs its pixels: dropped draws leave the back buffer
// as the last frame drawn left it.
TEST_F(GraphicsTest, ADroppedFrameLeavesTheBackBufferAsItWas) {
    GfxFillBox(0, 0, 10, 10, GfxColor(1, 2, 3), 1);
    // This read has to see the first fill, so that fill is carried out before the second is
    // queued. GfxDropFrame is then left with only the second one to discard; without the read both
    // would be waiting.
    EXPECT_EQ(GfxGetPixel(5, 5), 0x010203);
    GfxFillBox(0, 0, 10, 10, GfxColor(200, 100, 50), 1);
    EXPECT_EQ(GfxDropFrame(), 0);
    // A present after the drop must not bring the discarded fill back.
    GfxPresent();
    EXPECT_EQ(GfxGetPixel(5, 5), 0x010203);
}

TEST_F(GraphicsTest, FilledBoxesCoverLeftTopButNotRightBottom) {
    // Boxes are cut to the screen, and inverted ones draw nothing instead of having their corners
    // swapped. In the whole int range row x2 - x1 does not fit in an int, so a width taken before
    // cutting to the screen would overflow.
    struct Case {
        const char* name;
        Rect box;
        Rect painted;
    } cases[] = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"one pixel", {5, 5, 6, 6}, {5, 5, 6, 6}},
        {"negative corner", {-5, -7, 3, 4}, {0, 0, 3, 4}},
        {"past the bottom right", {990, 790, 1100, 900}, {990, 790, 1000, 800}},
        {"whole int range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1000, 800}},
        {"empty width", {10, 10, 10, 20}, {0, 0, 0, 0}},
        {"inverted", {30, 40, 10, 20}, {0, 0, 0, 0}},
        {"entirely off screen", {-50, 100, -10, 200}, {0, 0, 0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ClearScreen(Grey);
        GfxFillBox(row.box.x1, row.box.y1, row.box.x2, row.box.y2, Red, 1);
        ExpectPainted(Screen(), row.painted, Red, Grey);
    }
}

TEST_F(GraphicsTest, OutlineIsOnePixelWideAndEvenAtCornersWhenBlended) {
    ClearScreen(0);
    // Half opacity makes double painting visible: white over black gives about 128 once but about
    // 192 where two edges overlap, so a corner shared by two edges would stand out.
    GfxSetBlendMode(1, 128);
    GfxFillBox(10, 10, 20, 15, GfxColor(255, 255, 255), 0);
    const InkBox ink = FindInk(Screen(), 0);
    // Two full rows of 10 pixels, plus the two side columns in the 3 rows between them (11 to 13):
    // 26 in all, with no corner counted twice.
    EXPECT_EQ(ink.count, 2 * 10 + 2 * 3);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.bottom, 15);
    EXPECT_EQ(GfxGetPixel(10, 10), GfxGetPixel(15, 10)) << "corners are painted once";
    EXPECT_EQ(GfxGetPixel(15, 12), 0) << "the inside stays untouched";
}

TEST_F(GraphicsTest, AnOutlineWithoutWidthOrHeightDrawsNothing) {
    const struct {
        const char* name;
        int x1, y1, x2, y2;
    } cases[] = {
        {"zero width", 10, 10, 10, 15},
        {"zero height", 10, 10, 20, 10},
        {"inverted", 20, 15, 10, 10},
    };
    // An outline drawn as four separate edges could still leave a line where the box has no area,
    // so a single changed pixel fails the row.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ClearScreen(0);
        GfxFillBox(row.x1, row.y1, row.x2, row.y2, GfxColor(255, 255, 255), 0);
        EXPECT_EQ(FindInk(Screen(), 0).count, 0);
    }
}

TEST_F(GraphicsTest, ClipAreaLimitsEveryDrawAndIsCutToTheScreen) {
    // The same red as the fill, and opaque, so one ExpectPainted call fits both the fill and the
    // picture draws.
    const std::vector<uint32_t> red(50 * 50, 0xFFFF0000u);
    ASSERT_TRUE(fixtures::WriteArgbPng("red.png", 50, 50, red));
    const int image = GfxLoadImage("red.png", 0);
    ASSERT_GT(image, 0);
    struct Case {
        const char* name;
        Rect clip;
        Rect painted;
    } cases[] = {
        {"inside", {100, 100, 200, 150}, {100, 100, 200, 150}},
        {"partly off screen", {-20, -30, 40, 50}, {0, 0, 40, 50}},
        {"past the bottom right", {950, 780, 2000, 2000}, {950, 780, 1000, 800}},
        {"inverted", {200, 200, 100, 100}, {0, 0, 0, 0}},
        {"whole screen", {0, 0, 1000, 800}, {0, 0, 1000, 800}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The clear comes before the clip area is set, and it must reach the whole screen although
        // the previous row left its own clip area behind; otherwise the pixels outside would not
        // be grey.
        ClearScreen(Grey);
        GfxSetClipArea(row.clip.x1, row.clip.y1, row.clip.x2, row.clip.y2);
        GfxFillBox(0, 0, 1000, 800, Red, 1);
        ExpectPainted(Screen(), row.painted, Red, Grey);

        ClearScreen(Grey);
        GfxSetClipArea(row.clip.x1, row.clip.y1, row.clip.x2, row.clip.y2);
        // The 50-pixel tiles start at -25 and end at 975 across and 775 down, so they cover the
        // screen without gaps and also cross all four of its edges.
        for (int y = -25; y < KitScreenHeight; y += 50)
            for (int x = -25; x < KitScreenWidth; x += 50) GfxDrawImage(x, y, image, 1);
        GfxDrawImageStretched(-10, -10, 1010, 810, image, 0);
        ExpectPainted(Screen(), row.painted, Red, Grey);
    }
}

TEST_F(GraphicsTest, BlendModeMixesFillsByItsAlpha) {
    constexpr int Below = 0xC86400;
    constexpr int Above = 0x0032FF;
    // pixel: the exact result, pinned, so a change of rounding shows even where it stays within one step.
    struct Case {
        // effectiveAlpha is the opacity the fill should really have: mode 0 ignores alpha and
        // paints at 255, while mode 1 clamps, so 300 counts as 255 and -5 as 0.
        const char* name;
        int mode, alpha, effectiveAlpha;
        int pixel;
    } cases[] = {
        {"none", 0, 0, 255, 0x0032FF},         {"zero", 1, 0, 0, 0xC86400},
        {"quarter", 1, 64, 64, 0x965840},      {"half", 1, 128, 128, 0x644B80},
        {"full", 1, 255, 255, 0x0032FF},       {"clamped high", 1, 300, 255, 0x0032FF},
        {"clamped low", 1, -5, 0, 0xC86400},
    };
    for (const Case& row : cases) {
        ClearScreen(Below);
        GfxSetBlendMode(row.mode, row.alpha);
        GfxFillBox(0, 0, 10, 10, Above, 1);
        // The formula allows one step of rounding; the pinned value after it allows none. At alpha
        // 128 the channels come to 99.6, 74.9 and 128, pinned as 0x64, 0x4B and 0x80.
        ExpectBlend(GfxGetPixel(5, 5), Above, Below, row.effectiveAlpha, row.name);
        EXPECT_EQ(GfxGetPixel(5, 5), row.pixel) << std::hex << row.name;
        EXPECT_EQ(GfxGetPixel(10, 10), Below) << row.name;
    }
    EXPECT_EQ(GfxSetBlendMode(2, 100), -1) << "only modes 0 and 1 exist";
}

// A 2 x 2 picture: opaque red, half-transparent blue, fully transparent green, opaque white.
class PictureTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        // The kit has to be running before a picture can be loaded, so the base SetUp goes first.
        HeadlessKitTest::SetUp();
        // Alpha is the top byte and the colours are not premultiplied: the fully transparent pixel
        // keeps its green, which the opaque draws below rely on.
        ASSERT_TRUE(fixtures::WriteArgbPng("mixed.png", 2, 2, {0xFFFF0000u, 0x800000FFu, 0x0000FF00u, 0xFFFFFFFFu}));
        image_ = GfxLoadImage("mixed.png", 0);
        ASSERT_GT(image_, 0);
    }
    // Stays -1 until the load succeeds. No test frees it, as KitEnd in TearDown releases every
    // picture.
    int image_ = -1;
};

TEST_F(PictureTest, TransparentHonoursAlphaAndOpaqueShowsTheFileColours) {
    struct Case {
        const char* name;
        int transparent, blendAlpha;
        int expected[4];  // colours before any blend alpha, as laid over grey
        // The opacity each pixel brings itself: the file's alpha when drawn transparent, 255
        // throughout when drawn opaque.
        int pictureAlpha[4];
    } cases[] = {
        {"transparent", 1, 255, {Red, Blue, 0x00FF00, 0xFFFFFF}, {255, 128, 0, 255}},
        {"opaque", 0, 255, {Red, Blue, 0x00FF00, 0xFFFFFF}, {255, 255, 255, 255}},
        {"transparent, blended", 1, 128, {Red, Blue, 0x00FF00, 0xFFFFFF}, {255, 128, 0, 255}},
        {"opaque, blended", 0, 64, {Red, Blue, 0x00FF00, 0xFFFFFF}, {255, 255, 255, 255}},
    };
    for (const Case& row : cases) {
        ClearScreen(Grey);
        GfxSetBlendMode(1, row.blendAlpha);
        GfxDrawImage(10, 10, image_, row.transparent);
        for (int i = 0; i < 4; ++i) {
            // The picture's alpha and the blend alpha multiply. The half-transparent blue at blend
            // alpha 128 gives 128 * 128 / 255 = 64, so about a quarter of it covers the grey.
            const int alpha = row.pictureAlpha[i] * row.blendAlpha / 255;
            ExpectBlend(GfxGetPixel(10 + i % 2, 10 + i / 2), row.expected[i], Grey, alpha,
                        std::string(row.name) + ", pixel " + std::to_string(i));
        }
        // The right edge is exclusive: a picture 2 wide drawn at x = 10 ends at 12, so nothing was
        // painted beyond it.
        EXPECT_EQ(FindInk(Screen(), Grey).right, 12) << row.name;
    }
}

TEST_F(PictureTest, PartDrawsOnlyWhatLiesInsideThePicture) {
    struct Case {
        const char* name;
        int srcX, srcY, w, h;
        Rect painted;  // screen pixels that change, drawn at (100, 100)
    } cases[] = {
        {"one pixel", 1, 1, 1, 1, {100, 100, 101, 101}},
        {"bottom row", 0, 1, 2, 1, {100, 100, 102, 101}},
        {"reaching past the right", 1, 0, 5, 5, {100, 100, 101, 102}},
        {"starting left of the picture", -3, 0, 4, 1, {103, 100, 104, 101}},
        {"empty", 0, 0, 0, 2, {0, 0, 0, 0}},
        {"outside the picture", 2, 2, 1, 1, {0, 0, 0, 0}},
    };
    // Cutting the part on its left moves where it lands. From srcX -3 with width 4 only column 0
    // of the picture exists, and it is the fourth column of the part, so it is drawn at x = 103
    // and not at 100.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ClearScreen(Grey);
        // Drawn opaque, so the fully transparent green pixel changes the screen too; otherwise the
        // bottom row would seem to start at 101.
        GfxDrawImagePart(100, 100, row.srcX, row.srcY, row.w, row.h, image_, 0, 0);
        const InkBox ink = FindInk(Screen(), Grey);
        // With no ink the bounds keep their starting values, which match no rectangle, so empty
        // rows are checked by count alone.
        if (row.painted.x1 == row.painted.x2) {
            EXPECT_TRUE(ink.Empty());
            continue;
        }
        EXPECT_EQ(ink.left, row.painted.x1);
        EXPECT_EQ(ink.top, row.painted.y1);
        EXPECT_EQ(ink.right, row.painted.x2);
        EXPECT_EQ(ink.bottom, row.painted.y2);
    }
    ClearScreen(Grey);
    // The bounds above do not tell which source pixel was drawn; only the picture's pixel (1, 1)
    // is white.
    GfxDrawImagePart(100, 100, 1, 1, 1, 1, image_, 0, 0);
    EXPECT_EQ(GfxGetPixel(100, 100), 0xFFFFFF) << "the part's corner lands at (x, y)";
}

TEST_F(GraphicsTest, StretchedDrawScalesByNearestPixel) {
    ASSERT_TRUE(fixtures::WriteArgbPng("quad.png", 2, 2, {0xFF110000u, 0xFF002200u, 0xFF000033u, 0xFF444444u}));
    const int image = GfxLoadImage("quad.png", 0);
    ASSERT_GT(image, 0);
    const int quadrant[4] = {0x110000, 0x002200, 0x000033, 0x444444};

    ClearScreen(Grey);
    GfxDrawImageStretched(100, 200, 140, 220, image, 1);
    const std::vector<int> screen = Screen();
    for (int y = 200; y < 220; ++y) {
        for (int x = 100; x < 140; ++x) {
            // Two by two pixels stretched to 40 x 20 give blocks of 20 x 10. At (130, 215) both
            // comparisons hold, so the index is 1 * 2 + 1 = 3, the bottom right colour.
            const int expected = quadrant[(y >= 210) * 2 + (x >= 120)];
            ASSERT_EQ(screen[static_cast<size_t>(y) * KitScreenWidth + x], expected) << x << ", " << y;
        }
    }
    const InkBox ink = FindInk(screen, Grey);
    EXPECT_EQ(ink.count, 40 * 20);

    ClearScreen(Grey);
    // Only 10 x 5 pixels of the target remain. Were the picture scaled to that remainder instead
    // of to the whole target, (130, 215) would show the top left colour, 0x110000.
    GfxSetClipArea(130, 215, 1000, 800);
    GfxDrawImageStretched(100, 200, 140, 220, image, 1);
    const InkBox clipped = FindInk(Screen(), Grey);
    EXPECT_EQ(clipped.count, 10 * 5);
    EXPECT_EQ(GfxGetPixel(130, 215), 0x444444) << "clipping keeps the mapping";

    ClearScreen(Grey);
    GfxDrawImageStretched(140, 220, 100, 200, image, 1);
    GfxDrawImageStretched(100, 200, 100, 300, image, 1);
    EXPECT_TRUE(FindInk(Screen(), Grey).Empty()) << "inverted and empty rectangles draw nothing";

    ClearScreen(Grey);
    // The target's middle is at (0, -100), so the entire screen falls in its bottom right quarter.
    GfxDrawImageStretched(-1000, -1000, 1000, 800, image, 0);
    EXPECT_EQ(GfxGetPixel(5, 5), 0x444444) << "the screen shows only the bottom right quadrant";
    EXPECT_EQ(GfxGetPixel(999, 799), 0x444444);
}

TEST_F(GraphicsTest, PictureLargerThanTheScreenLandsPixelForPixel) {
    constexpr int Width = 1200;
    constexpr int Height = 1000;
    ASSERT_TRUE(fixtures::WriteArgbPng("large.png", Width, Height, PositionPicture(Width, Height)));
    const int image = GfxLoadImage("large.png", 0);
    ASSERT_GT(image, 0);
    struct Case {
        const char* name;
        // At (-199, -199) the 1200 x 1000 picture reaches to 1001 and 801, just enough to cover
        // the last pixel of the screen, which shows the picture's (1198, 998).
        int x, y;
    } cases[] = {{"top left", 0, 0}, {"negative", -150, -130}, {"far negative", -199, -199}, {"shifted", 37, 11}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ClearScreen(Grey);
        GfxDrawImage(row.x, row.y, image, 0);
        for (auto [sx, sy] : {std::pair{0, 0}, {999, 799}, {500, 400}, {37, 11}}) {
            // Points left of or above the picture are not covered by it. For the shifted row (0,
            // 0) is skipped, while (37, 11) shows the picture's first pixel.
            if (sx < row.x || sy < row.y) continue;
            EXPECT_EQ(GfxGetPixel(sx, sy), PositionColour(sx - row.x, sy - row.y)) << sx << ", " << sy;
        }
    }
    ClearScreen(Grey);
    // The first two draws only touch the screen's edge: one starts at column 1000, the other ends
    // at column -1. In the third, y plus the height would overflow an int.
    GfxDrawImage(1000, 0, image, 0);
    GfxDrawImage(-1200, 0, image, 0);
    GfxDrawImage(INT_MIN, INT_MAX, image, 0);
    EXPECT_TRUE(FindInk(Screen(), Grey).Empty());
}

// The whole screen drawn with a picture whose every pixel tells where it is; the picture, or -1.
int DrawPositionScreen() {
    if (!fixtures::WriteArgbPng("screen.png", KitScreenWidth, KitScreenHeight,
                                PositionPicture(KitScreenWidth, KitScreenHeight)))
        return -1;
    // A failed load needs no branch of its own: drawing with -1 does nothing, and the -1 goes back
    // to the caller, whose ASSERT_GT stops the test.
    const int image = GfxLoadImage("screen.png", 0);
    GfxDrawImage(0, 0, image, 0);
    return image;
}

// The saved file holds the frame's draws not yet carried out too, and only the frame: 1000 x 800, pixel for pixel.
TEST_F(GraphicsTest, SavedFrameIsTheBackBufferAsDrawnSoFar) {
    const int image = DrawPositionScreen();
    ASSERT_GT(image, 0);
    GfxFillBox(300, 200, 340, 230, Red, 1);
    // Nothing reads the back buffer between the fill and this call, so the save itself has to
    // carry the fill out. Calling Screen() any earlier would hide a save that forgets to.
    ASSERT_EQ(GfxSaveFrame("frame.png"), 0);
    PngImage saved;
    std::string reason;
    ASSERT_TRUE(DecodePng("frame.png", saved, reason)) << reason;
    ASSERT_EQ(saved.width, KitScreenWidth);
    ASSERT_EQ(saved.height, KitScreenHeight);
    EXPECT_FALSE(saved.translucent);
    const std::vector<int> screen = Screen();
    EXPECT_EQ(screen[230 * KitScreenWidth + 300], PositionColour(300, 230)) << "the fill ends above row 230";
    EXPECT_EQ(screen[229 * KitScreenWidth + 339], Red) << "the pending fill is in the frame";
    int wrong = 0;
    for (size_t at = 0; at < screen.size(); ++at) {
        // The frame is opaque, so premultiplied colours equal the plain ones, and only the alpha
        // byte has to be masked off.
        if (static_cast<int>(saved.premultiplied[at] & 0xFFFFFF) != screen[at] && wrong++ < 3)
            ADD_FAILURE() << "pixel " << at % KitScreenWidth << ", " << at / KitScreenWidth;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GraphicsTest, SavingAFrameNeverReplacesAFileAndLeavesNothingWhenItFails) {
    ClearScreen(Red);
    ASSERT_EQ(GfxSaveFrame("frame.png"), 0);
    const auto size = std::filesystem::file_size("frame.png");
    // A different colour from the saved frame, so that an overwritten file would show in its first
    // pixel at the end.
    ClearScreen(Blue);
    const struct {
        const char* name;
        const char* path;
        int error;
    } cases[] = {
        {"a file of that name", "frame.png", EEXIST},
        {"a missing folder", "missing/frame.png", ENOENT},
        {"a plain file where the folder goes", "frame.png/frame.png", ENOTDIR},
        {"no path", nullptr, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so an error number left by the row before cannot pass for this
        // one's.
        errno = 0;
        EXPECT_EQ(GfxSaveFrame(c.path), -1);
        EXPECT_EQ(errno, c.error);
    }
    {
        // The block keeps the limit to this one save. At 100 bytes the file can be started but not
        // finished, which is the case where a partial file could stay behind.
        const FileSizeLimit fullDisk(100);
        ASSERT_TRUE(fullDisk.Applied());
        errno = 0;
        EXPECT_EQ(GfxSaveFrame("full.png"), -1);
        EXPECT_EQ(errno, EFBIG) << "a full disk";
    }
    EXPECT_FALSE(std::filesystem::exists("full.png")) << "nothing is left of a frame cut short";
    EXPECT_EQ(std::filesystem::file_size("frame.png"), size) << "the first frame is still there";
    PngImage kept;
    std::string reason;
    ASSERT_TRUE(DecodePng("frame.png", kept, reason)) << reason;
    EXPECT_EQ(kept.premultiplied[0] & 0xFFFFFF, static_cast<uint32_t>(Red));
}

// A copy of part of the frame, drawn back after something covered it, puts the frame back as it was.
TEST_F(GraphicsTest, CapturedPictureIsACopyOfTheBackBufferCutToTheScreen) {
    const int image = DrawPositionScreen();
    ASSERT_GT(image, 0);
    const std::vector<int> before = Screen();
    // Cut to the screen this is x 0 to 1000 and y 760 to 800, so the copy is 1000 x 40 and has to
    // be drawn back at x = 0, not at -20.
    const int copy = GfxCaptureImage(-20, 760, 1020, 900);
    ASSERT_GT(copy, 0);
    int width = 0;
    int height = 0;
    GfxGetImageSize(copy, &width, &height);
    EXPECT_EQ(width, KitScreenWidth);
    EXPECT_EQ(height, 40) << "cut to the screen";
    GfxFillBox(0, 700, KitScreenWidth, KitScreenHeight, Red, 1);
    // The copy must own its pixels: the frame it came from is painted over, and the picture that
    // frame was drawn with is released before the copy is used.
    GfxFreeImage(image, 0);
    for (const int transparent : {0, 1}) {
        GfxDrawImage(0, 760, copy, transparent);
        const std::vector<int> after = Screen();
        EXPECT_EQ(after[750 * KitScreenWidth + 10], Red) << "nothing above the copy";
        // Screen() is row by row, so everything from index 760 * KitScreenWidth on is the 40 rows
        // the copy covers.
        EXPECT_TRUE(std::equal(before.begin() + 760 * KitScreenWidth, before.end(), after.begin() + 760 * KitScreenWidth))
            << "transparent " << transparent;
    }
    EXPECT_EQ(GfxCaptureImage(0, 800, 100, 900), -1) << "nothing of it on the screen";
    EXPECT_EQ(GfxCaptureImage(50, 50, 50, 60), -1) << "empty";
}

}  // namespace
