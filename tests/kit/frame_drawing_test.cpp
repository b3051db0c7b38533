// Draws are recorded and carried out when the frame is read or shown: in bands on several threads, not at all
// when a frame repeats one that covered the screen, and after the pictures and fonts they use are gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/graphics.h"
#include "kit/kit.h"
#include "tests/support/headless_kit.h"
#include "tests/support/png_files.h"

namespace {

constexpr int Black = 0x000000;
constexpr int Navy = 0x102040;

// A round sprite with a soft edge, so that every alpha from 0 to 255 is blended somewhere.
uint32_t SpritePixel(int x, int y) {
    const int dx = x - 20, dy = y - 20;
    const int distance = dx * dx + dy * dy;
    const uint32_t alpha = distance < 200 ? 255 : distance < 400 ? static_cast<uint32_t>((400 - distance) * 255 / 200) : 0;
    return alpha << 24 | static_cast<uint32_t>(x * 6) << 16 | static_cast<uint32_t>(y * 6) << 8 | 0x80;
}

class FrameDrawingTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        ASSERT_TRUE(fixtures::WriteBytes("sprite.png", fixtures::ArgbPng(40, 40, SpritePixel)));
        ASSERT_TRUE(fixtures::WriteBytes(
            "ice.png", fixtures::ArgbPng(300, 500, [](int x, int y) {
                return 0xFF000000u | static_cast<uint32_t>(x % 256) << 16 | static_cast<uint32_t>(y % 256) << 8 | 0xE0;
            })));
        sprite_ = GfxLoadImage("sprite.png", 0);
        ice_ = GfxLoadImage("ice.png", 0);
        ASSERT_GT(sprite_, 0);
        ASSERT_GT(ice_, 0);
    }
    // Something of every kind of draw, with clip areas and blending, crossing every band boundary.
    void DrawBusyFrame() {
        ClearScreen(Navy);
        GfxDrawImagePart(100, 50, 0, 120, 300, 380, ice_, 0, 0);
        GfxDrawImagePart(100, 430, 0, 0, 300, 120, ice_, 0, 0);
        uint32_t seed = 12345;
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1103515245u + 12345u;
            GfxDrawImage(static_cast<int>(seed >> 8) % 1040 - 20, static_cast<int>(seed >> 20) % 840 - 20, sprite_, 1);
        }
        GfxSetClipArea(500, 100, 884, 740);
        GfxDrawImageStretched(450, 150, 700, 733, sprite_, 1);
        GfxDrawImageStretched(600, 90, 900, 300, ice_, 0);
        GfxSetBlendMode(1, 100);
        GfxDrawImage(480, 380, ice_, 0);
        TxtDraw(520, 395, "ペンギン 0123 ABC", GfxColor(255, 255, 0), 0);
        GfxSetClipArea(0, 0, KitScreenWidth, KitScreenHeight);
        GfxFillBox(0, 390, 1000, 410, GfxColor(255, 255, 255), 1);
        GfxSetBlendMode(0, 0);
        TxtDraw(10, 780, "Stage 3  x2", GfxColor(0, 0, 0), 0);
    }

    int sprite_ = -1;
    int ice_ = -1;
};

TEST_F(FrameDrawingTest, BandsOnSeveralThreadsDrawExactlyWhatOneThreadDraws) {
    SetDrawingThreads(1);
    DrawBusyFrame();
    const std::vector<int> oneThread = Screen();
    ASSERT_GT(FindInk(oneThread, Navy).count, 100000) << "the frame draws a lot";
    for (int threads : {2, 3, 4}) {
        SetDrawingThreads(threads);
        ClearScreen(Black);  // another frame in between, so the busy one is drawn again rather than kept
        ASSERT_EQ(GfxGetPixel(0, 0), Black);
        DrawBusyFrame();
        EXPECT_EQ(Screen(), oneThread) << threads << " threads";
    }
}

TEST_F(FrameDrawingTest, RepeatedFrameIsKeptOnlyWhenItCoversTheScreen) {
    // Half-white over part of the screen, twice: each time over the result of the last.
    for (int expected : {0x808080, 0xC0C0C0}) {
        GfxSetBlendMode(1, 128);
        GfxFillBox(0, 0, 100, 100, GfxColor(255, 255, 255), 1);
        GfxSetBlendMode(0, 0);
        for (int shift : {16, 8, 0}) EXPECT_NEAR((GfxGetPixel(50, 50) >> shift) & 0xFF, (expected >> shift) & 0xFF, 1);
    }

    // The busy frame covers the screen: shown again it is already there, and the back buffer is left alone.
    DrawBusyFrame();
    const std::vector<int> busy = Screen();
    const uint64_t version = BackBufferVersion();
    DrawBusyFrame();
    EXPECT_EQ(BackBufferVersion(), version) << "a still frame is not drawn again";
    EXPECT_EQ(Screen(), busy);
    GfxDrawImage(0, 0, sprite_, 1);
    GfxGetPixel(0, 0);
    EXPECT_NE(BackBufferVersion(), version) << "one more draw makes another frame";
}

TEST_F(FrameDrawingTest, FrameMovedWithoutItsDrawingIsDrawnAgainInItsNewPlace) {
    DrawBusyFrame();
    const std::vector<int> busy = Screen();
    // As when the desktop replaces the window's memory: the drawing is not carried over.
    std::vector<uint32_t> surface(static_cast<size_t>(KitScreenWidth) * KitScreenHeight, 0xFF00FF);
    PlaceBackBuffer(surface.data(), KitScreenWidth * 4, false);
    DrawBusyFrame();
    EXPECT_EQ(Screen(), busy);
    EXPECT_EQ(static_cast<int>(surface[500 * KitScreenWidth + 5] & 0xFFFFFF), busy[500 * KitScreenWidth + 5]);
    PlaceBackBuffer(nullptr, 0, true);
    EXPECT_EQ(Screen(), busy) << "moved back with its drawing";
}

TEST_F(FrameDrawingTest, OnlyUnblendedOpaqueDrawsHideWhatLiesBelow) {
    constexpr int Red = 0xFF0000;
    struct Case {
        const char* name;
        std::function<void()> cover;  // drawn over a red square at (5, 5)-(9, 9), and around it
        bool redShows;
    } cases[] = {
        {"opaque fill", [] { GfxFillBox(0, 0, 20, 20, GfxColor(0, 0, 255), 1); }, false},
        {"opaque picture", [this] { GfxDrawImage(0, 0, ice_, 0); }, false},
        {"blended fill",
         [] {
             GfxSetBlendMode(1, 128);
             GfxFillBox(0, 0, 20, 20, GfxColor(0, 0, 255), 1);
         },
         true},
        {"opaque picture, blended",
         [this] {
             GfxSetBlendMode(1, 128);
             GfxDrawImage(0, 0, ice_, 0);
         },
         true},
        {"transparent corner of a sprite", [this] { GfxDrawImage(5, 5, sprite_, 1); }, true},
        {"two opaque fills together",
         [] {
             GfxFillBox(0, 0, 7, 20, GfxColor(0, 0, 255), 1);
             GfxFillBox(7, 0, 20, 20, GfxColor(0, 0, 255), 1);
         },
         false},
        {"two opaque fills around row 6",
         [] {
             GfxFillBox(0, 0, 20, 6, GfxColor(0, 0, 255), 1);
             GfxFillBox(0, 7, 20, 20, GfxColor(0, 0, 255), 1);
         },
         true},
    };
    for (const Case& row : cases) {
        ClearScreen(Black);
        GfxFillBox(5, 5, 9, 9, Red, 1);
        row.cover();
        GfxSetBlendMode(0, 0);
        const int red = (GfxGetPixel(6, 6) >> 16) & 0xFF;
        if (row.redShows)
            EXPECT_GE(red, 0x7F) << row.name;
        else
            EXPECT_LT(red, 0x7F) << row.name;
    }
}

// The pixels of the screen's right half, where the text is drawn.
std::vector<int> RightHalf(const std::vector<int>& screen) {
    std::vector<int> half;
    for (int y = 0; y < KitScreenHeight; ++y)
        for (int x = KitScreenWidth / 2; x < KitScreenWidth; ++x) half.push_back(screen[static_cast<size_t>(y) * KitScreenWidth + x]);
    return half;
}

TEST_F(FrameDrawingTest, DrawsOutliveThePictureAndFontTheyUse) {
    // Large enough that its freed memory goes back to the system: a draw reading it afterwards would crash.
    ASSERT_TRUE(fixtures::WriteBytes("big.png", fixtures::SolidPng(400, 300, 0x20C060FF)));
    const int big = GfxLoadImage("big.png", 0);
    const int font = FontCreate("IPAGothic", 40, -1, -1, -1, -1, 0, -1, 0);
    ASSERT_GT(big, 0);
    ASSERT_GT(font, 0);
    ClearScreen(Black);
    FontDrawFormat(600, 100, GfxColor(255, 255, 255), font, "%s", "FLOE");
    const std::vector<int> text = RightHalf(Screen());
    ASSERT_FALSE(FindInk(Screen(), Black).Empty());

    ClearScreen(Black);
    GfxDrawImage(10, 10, big, 0);
    FontDrawFormat(600, 100, GfxColor(255, 255, 255), font, "%s", "FLOE");
    EXPECT_EQ(GfxFreeImage(big, 0), 0);
    EXPECT_EQ(FontDelete(font), 0);
    for (auto [x, y] : {std::pair{10, 10}, {409, 309}}) EXPECT_EQ(GfxGetPixel(x, y), 0x20C060);
    EXPECT_EQ(GfxGetPixel(410, 310), Black);
    EXPECT_EQ(RightHalf(Screen()), text);
}

}  // namespace
