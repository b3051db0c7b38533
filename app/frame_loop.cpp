#include "kit/kit.h"
#include "app/app.h"
#include "app/frame_log.h"
#include "app/screen_notice.h"
#include "app/screenshot.h"
#include "os/clock.h"
#include "os/language.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "scene_services/display_settings.h"
#include "scene_services/input.h"
#include "scene_services/scenes.h"

WindowHandle MainWindow = nullptr;
double FrameAccumulator = 0.0;
uint32_t LastTick = 0;
Scenes* CurrentScene = nullptr;
int (*PresentFrame)() = GfxPresent;

namespace {

constexpr double MillisPerSecond = 1000.0;
// An idle pass sleeps this long so that waiting for the next frame does not spin a core.
constexpr uint32_t IdleSleepMillis = 1;
// ClockMillis counts in 31 bits and wraps at 2^31.
constexpr uint32_t ClockMillisMask = 0x7FFFFFFF;
// Set in a key message's lParam when the key was already down: an auto-repeat.
constexpr LParam KeyRepeatBit = LParam{1} << 30;

bool AltHeld() {
    uint8_t keys[KeyboardStateSize];
    return GetKeyboardState(keys) && (keys[VK_MENU] & KeyDownBit) != 0;
}

bool IsFullscreenToggle(WParam key, LParam flags) {
    if ((flags & KeyRepeatBit) != 0) return false;
    return key == VK_F11 || (key == VK_RETURN && AltHeld());
}

bool IsScreenshotKey(WParam key, LParam flags) { return key == VK_F12 && (flags & KeyRepeatBit) == 0; }

}  // namespace

bool RunFrame() {
    if (!TakeInputSnapshot()) return false;
    // The surplus above one frame is dropped: after a stall the game slows down instead of catching up.
    FrameAccumulator = 0.0;
    if (CurrentScene == nullptr) {
        MessageBoxA(nullptr, Tr("SceneがNULL"), Tr(ErrorBoxCaption), MB_OK);
        return false;
    }
    Scenes* next = CurrentScene->update(nullptr);
    if (next != CurrentScene) LogScreenSwitch();
    // The scene that was updated draws, even when it has just handed over: a leaving scene shows once more.
    ClearNoticeFromFrame();
    CurrentScene->draw();
    // A screenshot is the scene's drawing alone, the notice drawn over it afterwards.
    TakeScreenshotIfAsked();
    DrawNotice();
    LogPresent(PresentFrame() == 0);
    if (next != CurrentScene) {
        delete CurrentScene;
        CurrentScene = next;
        if (next == nullptr) return false;
    }
    return true;
}

bool RunFramePass() {
    Message message;
    if (PeekMessage(&message)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
        return message.message != WM_QUIT;
    }
    const uint32_t now = static_cast<uint32_t>(ClockMillis(0));
    // Masked to the clock's 31 bits, the difference is the time gone by even across the clock's wrap.
    const uint32_t elapsed = (now - LastTick) & ClockMillisMask;
    LastTick = now;
    FrameAccumulator += static_cast<double>(elapsed) * FrameRate / MillisPerSecond;
    if (FrameAccumulator >= 1.0 && !RunFrame()) return false;
    Sleep(IdleSleepMillis);
    return true;
}

LResult LoopWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_PAINT:
            PresentFrame();
            return DefWindowProc(window, message, wParam, lParam);
        case WM_CLOSE:
            DestroyWindow(MainWindow);
            return 0;
        case WM_KEYDOWN:
            if (IsFullscreenToggle(wParam, lParam)) ToggleFullscreen();
            if (IsScreenshotKey(wParam, lParam)) AskForScreenshot();
            return 0;
        case WM_KILLFOCUS:
            NoteFocusLost();
            return 0;
        default:
            return DefWindowProc(MainWindow, message, wParam, lParam);
    }
}
