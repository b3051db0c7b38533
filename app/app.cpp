#include <cstdio>

#include "app/app.h"
#include "app/frame_log.h"
#include "app/screen_notice.h"
#include "app/window_mode.h"
#include "kit/kit.h"
#include "os/clock.h"
#include "os/messages.h"
#include "scene_services/scenes.h"
#include "scene_services/settings_files.h"

namespace {

constexpr const char* WindowClassName = "Floeward";
constexpr const char* WindowTitle = "Floeward";

}  // namespace

LResult PlainWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

int InitApp(const Options& options, const FirstSceneMaker& makeFirstScene) {
    UseLanguage(ChooseLanguage(options.language));
    RndSeed(options.seed);
    if (options.check) {
        KitUseSound(0);
    } else {
        // A second start in the same process finds the class registered already; the class stays usable.
        RegisterWindowClass(WindowClassName, PlainWindowProc);
        MainWindow = OpenGameWindow(WindowClassName, WindowTitle, StartingDisplay(options));
        if (MainWindow == nullptr) {
            std::fprintf(stderr, "Floeward: cannot open the window: %s\n", OsLastError());
            return -1;
        }
        KitUseWindow(MainWindow);
    }
    FrameAccumulator = 0.0;
    LastTick = 0;
    KitWindowed(1);
    if (KitInit() < 0) return -1;
    GfxDrawToBackBuffer(GfxBackBuffer);
    // Decoded while the title shows, so that the first Start finds the game's pictures and effects ready.
    GfxPreloadImages("img");
    SndPreload("sound");
    CurrentScene = makeFirstScene();
    return 0;
}

void RunApp(const Options& options, const FirstSceneMaker& makeFirstScene) {
    if (InitApp(options, makeFirstScene) < 0) return;
    // Without a high-resolution counter the pacing starts from the current tick count rather than from 0.
    int64_t frequency = 0;
    int64_t counter = 0;
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&counter)) LastTick = GetTickCount();
    ReadKeyConfig();
    ReadKeyboardConfig();
    StartFrameLog();
    if (MainWindow != nullptr) {
        SetWindowProc(MainWindow, LoopWindowProc);
        // With the counter there, LastTick is still 0 from InitApp, so the first idle pass takes the whole clock
        // reading as elapsed time and runs the first frame at once.
        while (RunFramePass()) {
        }
        SetWindowProc(MainWindow, PlainWindowProc);
    } else {
        while (RunFrame()) {
        }
    }
    StopFrameLog();
    // A scene still current when the window closed is released while the kit can still free its sounds (and a
    // game still running ends, which a recording watcher saves).
    delete CurrentScene;
    CurrentScene = nullptr;
    EndNotice();
    KitEnd();
    // After Exit the window still stands; closing it already took it down (then this does nothing).
    if (MainWindow != nullptr) DestroyWindow(MainWindow);
    MainWindow = nullptr;
}
