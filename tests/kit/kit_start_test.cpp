/*
 * Checks starting and ending the kit, both headless and with a window. The tests use no fixture
 * because each has to choose when KitInit runs: a window is handed over with KitUseWindow before
 * the start, and calls made earlier or after a failed start must return -1. Frames are then drawn
 * and presented while the window is resized or destroyed.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "os/sdl_window.h"
#include "os/window.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"

namespace {

LResult QuietWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A game window from the os layer; under the tests' dummy video driver nobody sees it, but it has a surface.
WindowHandle MakeWindow() {
    // Static, so the class is registered once however many tests ask for a window; if that fails,
    // each of them gets nullptr.
    static const bool registered = RegisterWindowClass("KitStartTest", QuietWindowProc);
    return registered ? CreateGameWindow("KitStartTest", "kit test", KitScreenWidth, KitScreenHeight) : nullptr;
}

TEST(KitStartTest, NothingWorksBeforeTheKitStartsAndItStartsAgainAfterEnd) {
    TempFolder folder;
    EXPECT_EQ(GfxFillBox(0, 0, 10, 10, 0xFFFFFF, 1), -1);
    EXPECT_EQ(GfxGetPixel(0, 0), -1);
    EXPECT_EQ(TxtDraw(0, 0, "x", 0xFFFFFF, 0), -1);
    EXPECT_EQ(FontCreate("IPAGothic", 16, -1, -1, -1, -1, 0, -1, -1), -1);
    EXPECT_EQ(KitUseWindow(nullptr), -1);
    EXPECT_EQ(KitWindowed(1), 0);
    // The white fill of the first round must not show in the second, which reads the same pixel
    // before it draws.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(KitInit(), 0) << "headless start " << round;
        EXPECT_EQ(GfxPresent(), 0) << "nothing to show, nothing wrong";
        EXPECT_EQ(GfxGetPixel(0, 0), 0) << "a restarted kit has a fresh black back buffer";
        GfxFillBox(0, 0, 10, 10, 0xFFFFFF, 1);
        GfxSetClipArea(0, 0, 0, 0);
        GfxSetBlendMode(1, 10);
        EXPECT_EQ(KitEnd(), 0);
    }
}

TEST(KitStartTest, WindowedKitPresentsAndKeepsDrawingWhenTheWindowGoes) {
    TempFolder folder;
    WindowHandle window = MakeWindow();
    ASSERT_NE(window, nullptr) << OsLastError();
    ASSERT_EQ(KitUseWindow(window), 0);
    ASSERT_EQ(KitInit(), 0);
    EXPECT_EQ(KitUseWindow(window), -1) << "too late once started";

    GfxFillBox(0, 0, 500, 400, GfxColor(10, 20, 30), 1);
    EXPECT_EQ(GfxPresent(), 0);
    EXPECT_EQ(GfxGetPixel(499, 399), 0x0A141E) << "presenting keeps the back buffer";
    GfxFillBox(500, 400, 1000, 800, GfxColor(40, 50, 60), 1);
    EXPECT_EQ(GfxPresent(), 0);
    EXPECT_EQ(GfxGetPixel(999, 799), 0x28323C);

    // The window goes while the kit is still running, so drawing and KitEnd must not touch
    // anything that belonged to it.
    DestroyWindow(window);
    EXPECT_EQ(GfxPresent(), -1) << "no window left to show the frame in";
    GfxFillBox(0, 0, 1000, 800, GfxColor(1, 2, 3), 1);
    EXPECT_EQ(GfxGetPixel(700, 700), 0x010203) << "drawing goes on in the kit's own memory";
    EXPECT_EQ(KitEnd(), 0);
}

// SDL hands out a new window surface after the desktop has changed the window's size, and frees the old one:
// a frame drawn before that must still be shown.
TEST(KitStartTest, FrameReachesAWindowSurfaceReplacedBeforeThePresent) {
    TempFolder folder;
    WindowHandle window = MakeWindow();
    ASSERT_NE(window, nullptr) << OsLastError();
    ASSERT_EQ(KitUseWindow(window), 0);
    ASSERT_EQ(KitInit(), 0);
    EXPECT_EQ(GfxPresent(), 0);

    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(200, 0, 0), 1);
    // One pixel narrower and back again: the size ends as it was but the surface has been
    // replaced, so comparing sizes would not reveal the change.
    SDL_SetWindowSize(SdlWindowOf(window), KitScreenWidth - 1, KitScreenHeight);
    SDL_SetWindowSize(SdlWindowOf(window), KitScreenWidth, KitScreenHeight);
    EXPECT_EQ(GfxPresent(), 0);
    EXPECT_EQ(GfxGetPixel(10, 10), 0xC80000);
    // Fetched after the present, since an earlier pointer could be to a freed surface. Index 10 is
    // column 10 of the top row, and the mask drops the byte that holds no colour.
    const SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(window));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(static_cast<const uint32_t*>(surface->pixels)[10] & 0xFFFFFF, 0xC80000u) << "the window shows it";

    EXPECT_EQ(KitEnd(), 0);
    DestroyWindow(window);
}

TEST(KitStartTest, WindowWithoutVideoFailsTheStartWithOneLine) {
    TempFolder folder;
    WindowHandle window = MakeWindow();
    ASSERT_NE(window, nullptr) << OsLastError();
    DestroyWindow(window);
    // A handle whose window is gone is still accepted here; only KitInit finds that it cannot be
    // used.
    ASSERT_EQ(KitUseWindow(window), 0);
    EXPECT_TRUE(PrintsOneLineWith([] { EXPECT_EQ(KitInit(), -1); }, {"cannot start"}));
    EXPECT_EQ(GfxFillBox(0, 0, 1, 1, 0, 1), -1) << "the kit did not start";
    // KitUseWindow is not called again, so this start succeeds only if the failed one forgot the
    // dead window.
    ASSERT_EQ(KitInit(), 0) << "a failed start leaves no window behind: the next start is headless";
    KitEnd();
}

}  // namespace
