/*
 * Drives the window layer two ways, by direct calls and by events pushed into SDL's queue, and
 * checks what comes out: queued messages, the calls noted by the recording procedures, and whether
 * the handle still names a window. An SDL event becomes a message when the queue is read, and
 * DispatchMessage hands it to the window's procedure. Most fixture tests end the window themselves
 * and then keep using the old handle to see it refused. The WindowClass tests need no open window,
 * and one of them requires SDL video to be shut down.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "os/keyboard.h"
#include "os/sdl_window.h"
#include "tests/os/window_probe.h"

namespace {

// Queues an SDL event addressed to this window by its SDL id, so the window must still exist when
// this is called. A failed assertion here returns from the helper only; the calling test runs on.
void PushWindowEvent(WindowHandle window, SDL_WindowEventID which) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(which);
    event.window.windowID = SDL_GetWindowID(SdlWindowOf(window));
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

}  // namespace

TEST_F(WindowTest, IsAFixedSizeVisibleSdlWindowWithTheTitleAndClientSize) {
    int width = 0;
    int height = 0;
    ASSERT_TRUE(GetClientSize(window_, &width, &height));
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 800);

    SDL_Window* sdlWindow = SdlWindowOf(window_);
    ASSERT_NE(sdlWindow, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "Floeward");
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
}

TEST_F(WindowTest, DestroySendsWmDestroyToTheCurrentProcedureThenForgetsTheWindow) {
    // Swapping the procedure first lets the recorded 'B' show that WM_DESTROY goes to the
    // procedure set at that moment, not to the one the window started with.
    SetWindowProc(window_, RecordingProcB);
    ASSERT_TRUE(DestroyWindow(window_));

    ASSERT_EQ(RecordedCalls().size(), 1u);
    EXPECT_EQ(RecordedCalls()[0].procedure, 'B');
    EXPECT_EQ(RecordedCalls()[0].message, WM_DESTROY);
    EXPECT_EQ(RecordedCalls()[0].window, window_);
    EXPECT_EQ(SdlWindowOf(window_), nullptr);
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(DestroyWindow(window_)) << "a window is destroyed once";
    EXPECT_EQ(SetWindowProc(window_, RecordingProcA), nullptr);
}

TEST_F(WindowTest, DestroyDropsMessagesStillQueuedForTheWindow) {
    ASSERT_TRUE(PostMessage(window_, WM_KEYDOWN, VK_SPACE, 0));
    // A message for no window at all: it must outlive the window, which shows that destroying
    // removes messages by their window and does not empty the queue.
    ASSERT_TRUE(PostMessage(nullptr, WM_CHAR, 'x', 0));
    ASSERT_TRUE(DestroyWindow(window_));

    const std::vector<Message> left = DrainQueue();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].message, WM_CHAR);
    EXPECT_FALSE(PostMessage(window_, WM_KEYDOWN, VK_SPACE, 0)) << "posting to a destroyed window";
}

TEST_F(WindowTest, DesktopCloseBecomesWmCloseAndDefaultHandlingDestroysTheWindow) {
    PushWindowEvent(window_, SDL_WINDOWEVENT_CLOSE);

    Message message;
    ASSERT_TRUE(PeekMessage(&message));
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.window, window_);
    DispatchMessage(&message);

    // One dispatch leaves two records because the destruction happens inside the handling of
    // WM_CLOSE, which sends WM_DESTROY before DispatchMessage returns.
    ASSERT_EQ(RecordedCalls().size(), 2u);
    EXPECT_EQ(RecordedCalls()[0].message, WM_CLOSE);
    EXPECT_EQ(RecordedCalls()[1].message, WM_DESTROY) << "DefWindowProc destroys on WM_CLOSE";
    EXPECT_FALSE(IsOpen());
}

TEST_F(WindowTest, SdlQuitClosesTheMainWindowOnce) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // Both events are waiting before the first read. The quit event carries no window id, yet its
    // WM_CLOSE must name window_.
    PushWindowEvent(window_, SDL_WINDOWEVENT_CLOSE);

    Message message;
    ASSERT_TRUE(PeekMessage(&message));
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.window, window_);
    DispatchMessage(&message);
    // The second close was for the window that is gone now.
    EXPECT_TRUE(DrainQueue().empty());
}

TEST_F(WindowTest, ExposuresMakeOneWmPaintAfterTheOtherMessages) {
    PushWindowEvent(window_, SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(window_, SDL_WINDOWEVENT_EXPOSED);
    // Posted after both exposures but expected before the paint: WM_PAINT waits until other
    // messages are taken, and the two exposures merge into one.
    ASSERT_TRUE(PostMessage(window_, WM_KEYDOWN, VK_UP, 0));

    const std::vector<Message> taken = DrainQueue();
    EXPECT_EQ(MessageKinds(taken), (std::vector<unsigned>{WM_KEYDOWN, WM_PAINT}));
    EXPECT_EQ(taken.back().window, window_);
}

TEST_F(WindowTest, WindowDestroyedFromItsOwnWmDestroyIsDestroyedOnce) {
    SetWindowProc(window_, [](WindowHandle window, unsigned message, WParam wParam, LParam lParam) -> LResult {
        if (message == WM_DESTROY) {
            // The outer destruction is already under way here, so the nested call must return
            // false and send no second WM_DESTROY. That is why one call is recorded in the end.
            EXPECT_FALSE(DestroyWindow(window));
        }
        return RecordingProcA(window, message, wParam, lParam);
    });
    EXPECT_TRUE(DestroyWindow(window_));
    EXPECT_EQ(RecordedCalls().size(), 1u);
}

TEST(WindowClass, RegistrationNeedsAFreshNonEmptyName) {
    EXPECT_TRUE(RegisterWindowClass("OsFreshClass", RecordingProcA));
    // A taken name is refused even when it comes with a different procedure.
    EXPECT_FALSE(RegisterWindowClass("OsFreshClass", RecordingProcB));
    EXPECT_FALSE(RegisterWindowClass("", RecordingProcA));
    EXPECT_FALSE(RegisterWindowClass(nullptr, RecordingProcA));
}

TEST(WindowClass, UnknownClassGivesNoWindowAndAReason) {
    EXPECT_EQ(CreateGameWindow("OsNeverRegistered", "Floeward", 1000, 800), nullptr);
    EXPECT_NE(std::string(OsLastError()).find("OsNeverRegistered"), std::string::npos) << OsLastError();
}

TEST(WindowClass, NoDisplayGivesNoWindowAndAReason) {
    // Without a display SDL either fails (a driver it cannot start) or falls back to a driver that shows nothing.
    const struct {
        const char* name;
        const char* driver;
    } cases[] = {{"a driver that cannot start", "no-such-display"}, {"SDL's own fallback", nullptr}};
    ASSERT_TRUE(RegisterWindowClass("OsNoDisplay", RecordingProcA));
    for (const auto& row : cases) {
        // SDL reads the driver variable when its video starts, so video left running by an earlier
        // test would make the settings below meaningless.
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "every window of the other tests is destroyed";
        const ScopedVariable driver("SDL_VIDEODRIVER", row.driver);
        // X11 and Wayland programs find their display through these two variables; without this,
        // the desktop running the tests could supply one.
        const ScopedVariable x11("DISPLAY", nullptr);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);

        EXPECT_EQ(CreateGameWindow("OsNoDisplay", "Floeward", 1000, 800), nullptr) << row.name;
        EXPECT_NE(std::string(OsLastError()).find("no display"), std::string::npos)
            << row.name << ": " << OsLastError();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << row.name << ": a failed start leaves SDL's video as it was";
    }
}

TEST(WindowClass, UnknownWindowsAreRefused) {
    int width = 0;
    int height = 0;
    EXPECT_FALSE(GetClientSize(nullptr, &width, &height));
    EXPECT_FALSE(DestroyWindow(nullptr));
    EXPECT_EQ(SdlWindowOf(nullptr), nullptr);
    EXPECT_EQ(SetWindowProc(nullptr, RecordingProcA), nullptr);
}
