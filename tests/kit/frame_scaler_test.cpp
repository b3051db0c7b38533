#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/frame_scaler.h"
#include "kit/graphics.h"
#include "kit/kit.h"
#include "os/sdl_window.h"
#include "os/window.h"
#include "tests/support/headless_kit.h"

namespace {

constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t Paper = 0x123456;  // what a target held before

struct Frame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(KitScreenWidth) * KitScreenHeight);
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * KitScreenWidth + x]; }
};

struct Target {
    int width, height;
    std::vector<uint32_t> pixels;
    Target(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Paper) {}
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
    void Scale(const Frame& frame, bool bars) {
        ScaleFrame(frame.pixels.data(), KitScreenWidth * 4, pixels.data(), width, height, width * 4, bars);
    }
};

// Two drawing threads, so that the band edges are crossed as on the players' machines.
class FrameScalerTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        SetDrawingThreads(2);
    }
};

TEST(FramePlacement, LargestFitWithTheAspectKeptCentred) {
    struct Case {
        int width, height;
        FramePlacement expected;
    } cases[] = {
        {1000, 800, {0, 0, 1000, 800, 1}},     {2000, 1600, {0, 0, 2000, 1600, 2}},
        {880, 704, {0, 0, 880, 704, 0}},       {1366, 768, {203, 0, 960, 768, 0}},
        {3840, 2160, {570, 0, 2700, 2160, 0}}, {1000, 1000, {0, 100, 1000, 800, 1}},
        {1280, 1024, {0, 0, 1280, 1024, 0}},   {0, 800, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const FramePlacement at = PlaceFrame(c.width, c.height);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
        EXPECT_EQ(at.width, c.expected.width);
        EXPECT_EQ(at.height, c.expected.height);
        EXPECT_EQ(at.wholeScale, c.expected.wholeScale);
    }
}

TEST_F(FrameScalerTest, WholeScalesMakeEachPixelABlock) {
    Frame frame;
    for (int y = 0; y < KitScreenHeight; ++y)
        for (int x = 0; x < KitScreenWidth; ++x) frame.at(x, y) = static_cast<uint32_t>(x * 7919 + y * 104729) & 0xFFFFFF;
    for (int scale : {2, 3}) {
        SCOPED_TRACE(std::to_string(scale) + " x");
        Target target(KitScreenWidth * scale, KitScreenHeight * scale);
        target.Scale(frame, true);
        int wrong = 0;
        for (int y = 0; y < target.height; ++y) {
            for (int x = 0; x < target.width; ++x) {
                if (target.at(x, y) != frame.at(x / scale, y / scale) && wrong++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Red left of x = 500, blue from there; a green band over rows 300 to 499.
TEST_F(FrameScalerTest, FilteredDownscaleKeepsFlatColoursAndPutsTheEdgeInItsPlace) {
    Frame frame;
    for (int y = 0; y < KitScreenHeight; ++y)
        for (int x = 0; x < KitScreenWidth; ++x) frame.at(x, y) = y >= 300 && y < 500 ? Green : x < 500 ? Red : Blue;
    Target target(850, 680);  // 0.85: the edge at 425, the band from 255 to 425
    target.Scale(frame, true);
    struct Case {
        const char* name;
        int x, y;
        uint32_t expected;
    } cases[] = {
        {"red corner", 0, 0, Red},          {"red by the edge", 424, 100, Red},
        {"blue by the edge", 425, 100, Blue}, {"blue corner", 849, 679, Blue},
        {"band top", 300, 256, Green},      {"band bottom", 700, 423, Green},
        {"above the band", 300, 253, Red},  {"below the band", 700, 426, Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(target.at(c.x, c.y), c.expected);
    }
}

// Sampling only the nearest pixel would drop about one column in seven at 0.85: thin outlines would vanish.
TEST_F(FrameScalerTest, FilteredDownscaleKeepsEveryThinLineVisible) {
    for (int line = 600; line < 620; ++line) {
        SCOPED_TRACE("white column " + std::to_string(line));
        Frame frame;
        for (int y = 0; y < KitScreenHeight; ++y) frame.at(line, y) = 0xFFFFFF;
        Target target(850, 680);
        target.Scale(frame, true);
        uint32_t brightest = 0;
        for (int x = 500; x < 540; ++x) brightest = std::max(brightest, target.at(x, 300) & 0xFF);
        EXPECT_GE(brightest, 100u);
    }
}

// Single-pixel stripes are the worst case for a shrunk frame: sampled, they alias into solid stripes.
TEST_F(FrameScalerTest, QuarterSizeAveragesFinePatternsInsteadOfSamplingThem) {
    Frame frame;
    for (int y = 0; y < KitScreenHeight; ++y)
        for (int x = 0; x < KitScreenWidth; ++x) frame.at(x, y) = (x + y) % 2 == 0 ? 0xFFFFFF : 0;
    Target target(250, 200);
    target.Scale(frame, true);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {125, 100}, {249, 199}, {31, 170}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>(target.at(x, y) >> shift & 0xFF), 128, 1);
    }
}

TEST_F(FrameScalerTest, BarsAroundTheFrameAreBlackOrLeftAlone) {
    Frame frame;
    for (uint32_t& pixel : frame.pixels) pixel = 0xFFFFFF;
    for (const bool bars : {true, false}) {
        SCOPED_TRACE(bars ? "with bars" : "without bars");
        Target target(1366, 768);  // the frame at 203 .. 1162
        target.Scale(frame, bars);
        const uint32_t around = bars ? 0 : Paper;
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {202, 400}, {1163, 400}, {1365, 767}})
            EXPECT_EQ(target.at(x, y), around) << x << ", " << y;
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{203, 0}, {682, 384}, {1162, 767}})
            EXPECT_EQ(target.at(x, y), 0xFFFFFFu) << x << ", " << y;
    }
}

LResult QuietWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

uint32_t SurfacePixel(WindowHandle window, int x, int y) {
    const SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(window));
    if (surface == nullptr || x >= surface->w || y >= surface->h) return 0xDEAD;
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                                              x * 4) &
           0xFFFFFF;
}

// A window of a class of its own that the started kit presents into.
void StartKitInWindow(const char* className, int width, int height, WindowHandle& window) {
    RegisterWindowClass(className, QuietWindowProc);  // already there when the test runs again
    window = CreateGameWindow(className, className, width, height);
    ASSERT_NE(window, nullptr) << OsLastError();
    ASSERT_EQ(KitUseWindow(window), 0);
    ASSERT_EQ(KitInit(), 0);
}

// The whole way from the game's draws to the window: a window twice the frame's size, then fullscreen on the
// dummy driver's 1024 x 768 display, where the frame is 960 x 768 between two bars 32 pixels wide. (The dummy
// driver does not give the window its size back when it leaves fullscreen; a real X server does, which the
// check under Xvfb sees.)
TEST(ScaledPresent, WindowShowsTheFrameScaledAndFullscreenAddsBarsKeepingAStillFrame) {
    TempFolder folder;
    WindowHandle window = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartKitInWindow("ScaledPresent", 2000, 1600, window));

    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(0, 0, 255), 1);
    GfxFillBox(0, 0, 100, 100, GfxColor(255, 0, 0), 1);
    ASSERT_EQ(GfxPresent(), 0);
    EXPECT_EQ(SurfacePixel(window, 199, 199), Red) << "pixel (99, 99) is a 2 x 2 block";
    EXPECT_EQ(SurfacePixel(window, 200, 199), Blue);
    EXPECT_EQ(SurfacePixel(window, 1999, 1599), Blue);

    // Nothing is drawn after the switch: the frame already drawn is shown again, now with bars.
    ASSERT_TRUE(SetFullscreen(window, true));
    ASSERT_EQ(GfxPresent(), 0);
    const SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(window));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 1024);
    ASSERT_EQ(surface->h, 768);
    EXPECT_EQ(SurfacePixel(window, 31, 400), 0u) << "left bar";
    EXPECT_EQ(SurfacePixel(window, 992, 400), 0u) << "right bar";
    EXPECT_EQ(SurfacePixel(window, 32, 0), Red);
    EXPECT_EQ(SurfacePixel(window, 32 + 94, 94), Red);
    EXPECT_EQ(SurfacePixel(window, 32 + 98, 98), Blue);
    EXPECT_EQ(SurfacePixel(window, 991, 767), Blue);
    KitEnd();
    DestroyWindow(window);
}

// At the frame's own size the back buffer lives in the window's memory, which SDL frees when the window
// changes size. A still frame (a paused game) must come through the switch all the same.
TEST(ScaledPresent, StillFrameOfAFrameSizedWindowSurvivesGoingFullscreen) {
    TempFolder folder;
    WindowHandle window = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartKitInWindow("ScaledPresentOwnSize", KitScreenWidth, KitScreenHeight, window));
    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(0, 255, 0), 1);
    ASSERT_EQ(GfxPresent(), 0);
    ASSERT_TRUE(SetFullscreen(window, true));
    ASSERT_EQ(GfxPresent(), 0);
    EXPECT_EQ(GfxGetPixel(500, 400), static_cast<int>(Green));
    EXPECT_EQ(SurfacePixel(window, 512, 400), Green);
    KitEnd();
    DestroyWindow(window);
}

// The sound settings resize the window while a screen stands still: each present shows the frame at the
// window's new size, whether the back buffer moves out of the window's memory, stays out or moves back in.
TEST(ScaledPresent, AResizedWindowShowsTheStillFrameAtItsNewSize) {
    TempFolder folder;
    WindowHandle window = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartKitInWindow("ScaledPresentResized", KitScreenWidth, KitScreenHeight, window));
    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(0, 0, 255), 1);
    GfxFillBox(0, 0, 100, 100, GfxColor(255, 0, 0), 1);
    ASSERT_EQ(GfxPresent(), 0);
    struct Step {
        int width, height;
        int redX, blueX;  // the last red and the first blue pixel along the top row
    } steps[] = {{2000, 1600, 199, 200}, {3000, 2400, 299, 300}, {1000, 800, 99, 100}, {2000, 1600, 199, 200}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        ASSERT_TRUE(SetClientSize(window, step.width, step.height));
        ASSERT_EQ(GfxPresent(), 0);
        const SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(window));
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->w, step.width);
        EXPECT_EQ(SurfacePixel(window, step.redX, 0), Red);
        EXPECT_EQ(SurfacePixel(window, step.blueX, 0), Blue);
        EXPECT_EQ(SurfacePixel(window, step.width - 1, step.height - 1), Blue);
    }
    EXPECT_FALSE(SetClientSize(window, 0, 800));
    KitEnd();
    DestroyWindow(window);
}

}  // namespace
