#include <cstdio>
#include <ctime>

#include "kit/kit.h"
#include "menus/title_scene.h"
#include "os/messages.h"
#include "shell/app.h"
#include "shell/scenes.h"
#include "shell/settings_files.h"

namespace {

constexpr const char* WindowClassName = "Floeward";
constexpr const char* WindowTitle = "Floeward";

}  // namespace

LResult PlainWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

Scenes* MakeTitleScene() { return new TitleScene(); }

int InitApp(const Options& options, FirstSceneMaker makeFirstScene) {
    UseLanguage(ChooseLanguage(options.language));
    RndSeed(static_cast<uint32_t>(std::time(nullptr)));
    // A second start in the same process finds the class registered already; the class stays usable.
    RegisterWindowClass(WindowClassName, PlainWindowProc);
    MainWindow = CreateGameWindow(WindowClassName, WindowTitle, ScreenWidth, ScreenHeight);
    if (MainWindow == nullptr) {
        std::fprintf(stderr, "Floeward: cannot open the window: %s\n", OsLastError());
        return -1;
    }
    KitUseWindow(MainWindow);
    FrameAccumulator = 0.0;
    LastTick = 0;
    KitWindowed(1);
    if (KitInit() < 0) return -1;
    GfxDrawToBackBuffer(GfxBackBuffer);
    CurrentScene = makeFirstScene();
    return 0;
}

void RunApp(const Options& options, FirstSceneMaker makeFirstScene) {
    if (InitApp(options, makeFirstScene) < 0) return;
    SetWindowProc(MainWindow, LoopWindowProc);
    // LastTick is still 0 from InitApp, so the first idle pass takes the whole clock reading as elapsed time and
    // runs the first frame at once.
    ReadKeyConfig();
    ReadKeyboardConfig();
    while (RunFramePass()) {
    }
    SetWindowProc(MainWindow, PlainWindowProc);
    // A scene still current when the window closed is released while the kit can still free its sounds.
    delete CurrentScene;
    CurrentScene = nullptr;
    KitEnd();
    // After Exit the window still stands; closing it already took it down (then this does nothing).
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
}
