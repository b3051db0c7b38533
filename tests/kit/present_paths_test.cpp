#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/subsystems.h"
#include "os/window.h"
#include "tests/support/temp_folder.h"

// The two ways a frame reaches the window show the same picture: SDL's OpenGL renderer scaling a texture (here on
// Mesa's software rasterizer) and the window surface filled by the kit's own scaler. Needs an X server and the
// renderer named in SDL_RENDER_DRIVER; tools/compare_present_paths.sh starts one and runs these tests.

namespace {

struct Shown {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

LResult QuietWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A frame with what scaling can get wrong: one-pixel lines both ways, hard colour edges, smooth ramps, and
// coloured pixels against the frame's edges.
void DrawPattern() {
    for (int x = 0; x < KitScreenWidth; ++x) {
        GfxFillBox(x, 0, x + 1, 300, GfxColor(x * 255 / (KitScreenWidth - 1), 120, 255 - x * 255 / KitScreenWidth), 1);
    }
    for (int y = 300; y < 500; y += 2) GfxFillBox(0, y, 500, y + 1, GfxColor(255, 255, 255), 1);
    for (int x = 500; x < KitScreenWidth; x += 3) GfxFillBox(x, 300, x + 1, 500, GfxColor(220, 30, 40), 1);
    for (int box = 0; box < 10; ++box) {
        GfxFillBox(box * 100, 500, box * 100 + 50, 800, GfxColor(box * 25, 255 - box * 25, (box % 3) * 120), 1);
    }
    GfxFillBox(0, 0, 1, KitScreenHeight, GfxColor(255, 255, 0), 1);
    GfxFillBox(KitScreenWidth - 1, 0, KitScreenWidth, KitScreenHeight, GfxColor(0, 255, 255), 1);
}

// The pattern presented in a window of width x height through the renderer SDL_RENDER_DRIVER names.
Shown PresentThrough(const char* renderer, int width, int height) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
    Shown shown;
    WindowHandle window = CreateGameWindow("PresentPaths", "PresentPaths", width, height);
    EXPECT_NE(window, nullptr) << OsLastError();
    if (window == nullptr) return shown;
    EXPECT_EQ(KitUseWindow(window), 0);
    EXPECT_EQ(KitInit(), 0);
    DrawPattern();
    EXPECT_EQ(GfxPresent(), 0);
    EXPECT_TRUE(ReadShownFrame(shown.pixels, shown.width, shown.height));
    KitEnd();
    DestroyWindow(window);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    return shown;
}

int ChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((a >> shift & 0xFF) - (b >> shift & 0xFF))));
    return most;
}

TEST(PresentPaths, RendererAndSurfaceShowTheSameFrame) {
    const char* renderer = std::getenv("FLOEWARD_COMPARED_RENDERER");
    if (renderer == nullptr || std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "needs an X server and a renderer to compare (tools/compare_present_paths.sh)";
    }
    TempFolder folder;
    RegisterWindowClass("PresentPaths", QuietWindowProc);
    // Window sizes: the frame's own, whole scales (2 and 3: the pixels are blocks, the same either way), and the
    // fractional ones of common displays fullscreen (3840 x 2160 is 2.7; 1366 x 768 is 0.96, with bars) or
    // fitted (0.88), and one below half (the frame halved first, then filtered). Filtered, both sample each
    // target pixel's centre between its four nearest source pixels with weights in 256ths; the kit places the
    // centre exactly to the 256th, the rasterizer from floating point, which can move a weight by one 256th and
    // so a channel by one level. Nothing more may differ: an edge off by a pixel, a weight taken the wrong way
    // or a bar in the wrong place is tens of levels.
    const struct {
        int width, height;
        int mostDifference;  // in levels of a channel, over the whole window
    } sizes[] = {{1000, 800, 0}, {2000, 1600, 0}, {3000, 2400, 0}, {3840, 2160, 1},
                 {1366, 768, 1}, {880, 704, 1},   {400, 320, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Shown gpu = PresentThrough(renderer, size.width, size.height);
        const Shown cpu = PresentThrough("software", size.width, size.height);
        ASSERT_EQ(gpu.width, size.width);
        ASSERT_EQ(gpu.height, size.height);
        ASSERT_EQ(cpu.width, size.width);
        ASSERT_EQ(cpu.height, size.height);
        int most = 0;
        size_t different = 0;
        for (size_t at = 0; at < gpu.pixels.size(); ++at) {
            const int difference = ChannelDifference(gpu.pixels[at], cpu.pixels[at]);
            most = std::max(most, difference);
            if (difference > 0) ++different;
        }
        EXPECT_LE(most, size.mostDifference) << different << " pixels differ";
    }
}

}  // namespace
