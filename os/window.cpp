#include "os/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/os_local.h"
#include "os/sdl_window.h"

struct OsWindow {
    SDL_Window* sdlWindow = nullptr;
    uint32_t sdlId = 0;
    WindowProc procedure = nullptr;
    bool needsPaint = false;
    unsigned exposures = 0;
    bool destroying = false;
};

namespace {

std::map<std::string, WindowProc>& WindowClasses() {
    static std::map<std::string, WindowProc> classes;
    return classes;
}

// Creation order: the first live window is the game's main window.
std::vector<std::unique_ptr<OsWindow>>& LiveWindows() {
    static std::vector<std::unique_ptr<OsWindow>> windows;
    return windows;
}

std::string& LastError() {
    static std::string reason;
    return reason;
}

std::vector<std::unique_ptr<OsWindow>>::iterator FindLive(WindowHandle window) {
    auto& windows = LiveWindows();
    return std::find_if(windows.begin(), windows.end(),
                        [window](const std::unique_ptr<OsWindow>& live) { return live.get() == window; });
}

// SDL's dummy and offscreen drivers make windows nobody can see. Asked for by name (tests, recorded runs)
// they are welcome; taken as SDL's last resort they mean the player has no display, and an invisible game
// that cannot be closed helps nobody.
bool FellBackToNoDisplay() {
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return IsDisplaylessDriver(SDL_GetCurrentVideoDriver()) && (requested == nullptr || requested[0] == '\0');
}

// A pointer that has not moved for this long is hidden over a fullscreen game.
constexpr uint32_t PointerRestMillis = 2000;

WindowDestroyedListener DestroyedListener = nullptr;

// The usable display size tests put in place of the display's; 0 x 0 when none.
int ScriptedDisplayWidth = 0;
int ScriptedDisplayHeight = 0;

// The reference on SDL's video that a question about the display took before any window existed. It is kept
// for the game's window to take over: starting SDL's video, quitting it and starting it again at once costs a
// display connection each time, and not every driver comes back cleanly.
bool VideoHeldForWindow = false;

// One reference on SDL's video for a window: the held one, or a new one. false with the reason kept when SDL
// has no display, or only a displayless driver it fell back to (the reference is then given back).
bool TakeVideoReference() {
    if (VideoHeldForWindow) {
        VideoHeldForWindow = false;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LastError() = std::string("no display: ") + SDL_GetError();
        return false;
    }
    if (FellBackToNoDisplay()) {
        LastError() = std::string("no display: SDL found none and fell back to its \"") +
                      SDL_GetCurrentVideoDriver() + "\" driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// The window, made able to take an OpenGL renderer when the driver has OpenGL, so that the kit's accelerated
// renderer does not make SDL replace the window the desktop has just been shown.
SDL_Window* CreateSdlWindow(const char* title, int clientWidth, int clientHeight, uint32_t flags) {
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth,
                                          clientHeight, flags | SDL_WINDOW_OPENGL);
    if (window != nullptr) return window;
    return SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth, clientHeight,
                            flags);
}

}  // namespace

bool RegisterWindowClass(const char* className, WindowProc procedure) {
    if (className == nullptr || className[0] == '\0') {
        LastError() = "a window class needs a name";
        return false;
    }
    if (!WindowClasses().emplace(className, procedure).second) {
        LastError() = std::string("window class \"") + className + "\" is already registered";
        return false;
    }
    return true;
}

WindowHandle CreateGameWindow(const char* className, const char* title, int clientWidth, int clientHeight,
                              bool fullscreen) {
    const auto windowClass = WindowClasses().find(className != nullptr ? className : "");
    if (windowClass == WindowClasses().end()) {
        LastError() = std::string("unknown window class \"") + (className != nullptr ? className : "") + "\"";
        return nullptr;
    }
    // The desktop groups and names windows by their class. SDL reads the name from its environment when its
    // video starts; a name the user has set there stays.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", className, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", className, 0);
    // Each window holds one reference on SDL's video subsystem, given back when it is destroyed.
    if (!TakeVideoReference()) return nullptr;
    // Not resizable, so the desktop offers no maximise; SDL sizes windows by their client area.
    const uint32_t flags = SDL_WINDOW_SHOWN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* sdlWindow = CreateSdlWindow(title != nullptr ? title : "", clientWidth, clientHeight, flags);
    if (sdlWindow == nullptr) {
        LastError() = std::string("cannot create the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto window = std::make_unique<OsWindow>();
    window->sdlWindow = sdlWindow;
    window->sdlId = SDL_GetWindowID(sdlWindow);
    window->procedure = windowClass->second;
    LiveWindows().push_back(std::move(window));
    return LiveWindows().back().get();
}

bool DestroyWindow(WindowHandle window) {
    auto live = FindLive(window);
    if (live == LiveWindows().end() || window->destroying) {
        LastError() = "no such window";
        return false;
    }
    // A procedure that destroys the window again from inside WM_DESTROY gets false instead of a loop.
    window->destroying = true;
    if (window->procedure != nullptr) window->procedure(window, WM_DESTROY, 0, 0);

    SDL_DestroyWindow(window->sdlWindow);
    if (DestroyedListener != nullptr) DestroyedListener(window);
    // The procedure may have made or destroyed windows meanwhile: look the window up again.
    LiveWindows().erase(FindLive(window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc procedure) {
    if (!IsLiveWindow(window)) return nullptr;
    const WindowProc previous = window->procedure;
    window->procedure = procedure;
    return previous;
}

LResult DefWindowProc(WindowHandle window, unsigned message, WParam, LParam) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

bool GetUsableDisplaySize(int* width, int* height) {
    if (width == nullptr || height == nullptr) return false;
    if (ScriptedDisplayWidth > 0 && ScriptedDisplayHeight > 0) {
        *width = ScriptedDisplayWidth;
        *height = ScriptedDisplayHeight;
        return true;
    }
    // Asked before the window exists, this starts SDL's video and keeps it for the window.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (!TakeVideoReference()) return false;
        VideoHeldForWindow = true;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        LastError() = std::string("no display: ") + SDL_GetError();
        return false;
    }
    *width = usable.w;
    *height = usable.h;
    return true;
}

void UseScriptedDisplaySize(int width, int height) {
    ScriptedDisplayWidth = width;
    ScriptedDisplayHeight = height;
}

bool SetFullscreen(WindowHandle window, bool fullscreen) {
    if (!IsLiveWindow(window)) return false;
    if (SDL_SetWindowFullscreen(window->sdlWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LastError() = std::string("cannot change the window mode: ") + SDL_GetError();
        return false;
    }
    ShowPointerWhileItMoves(true);
    return true;
}

bool IsFullscreen(WindowHandle window) {
    return IsLiveWindow(window) && (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool SetClientSize(WindowHandle window, int clientWidth, int clientHeight) {
    if (!IsLiveWindow(window) || clientWidth < 1 || clientHeight < 1) return false;
    // SDL keeps the size of a fullscreen window for when it leaves fullscreen. Centred, a window grown from the
    // display's corner does not run off its edge.
    SDL_SetWindowSize(window->sdlWindow, clientWidth, clientHeight);
    if (!IsFullscreen(window)) {
        const int display = std::max(SDL_GetWindowDisplayIndex(window->sdlWindow), 0);
        SDL_SetWindowPosition(window->sdlWindow, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    return true;
}

void ShowPointerWhileItMoves(bool moved) {
    static uint32_t lastMotion = 0;
    const uint32_t now = SDL_GetTicks();
    if (moved) lastMotion = now;
    const WindowHandle main = GameWindow();
    const bool show = main == nullptr || !IsFullscreen(main) || now - lastMotion < PointerRestMillis;
    if (show != (SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool GetClientSize(WindowHandle window, int* width, int* height) {
    if (!IsLiveWindow(window) || width == nullptr || height == nullptr) return false;
    SDL_GetWindowSize(window->sdlWindow, width, height);
    return true;
}

const char* OsLastError() {
    return LastError().c_str();
}

SDL_Window* SdlWindowOf(WindowHandle window) {
    return IsLiveWindow(window) ? window->sdlWindow : nullptr;
}

unsigned WindowExposures(WindowHandle window) { return IsLiveWindow(window) ? window->exposures : 0; }

void ListenForDestroyedWindows(WindowDestroyedListener listener) {
    DestroyedListener = listener;
}

bool IsDisplaylessDriver(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

WindowHandle WindowOfSdlId(uint32_t sdlWindowId) {
    for (const auto& window : LiveWindows()) {
        if (window->sdlId == sdlWindowId && !window->destroying) return window.get();
    }
    return nullptr;
}

WindowHandle GameWindow() {
    for (const auto& window : LiveWindows()) {
        if (!window->destroying) return window.get();
    }
    return nullptr;
}

bool IsLiveWindow(WindowHandle window) {
    return window != nullptr && FindLive(window) != LiveWindows().end();
}

WindowProc ProcedureOf(WindowHandle window) {
    return IsLiveWindow(window) ? window->procedure : nullptr;
}

void MarkForPaint(WindowHandle window) {
    if (!IsLiveWindow(window)) return;
    window->needsPaint = true;
    ++window->exposures;
}

WindowHandle TakePaintRequest() {
    for (const auto& window : LiveWindows()) {
        if (window->needsPaint && !window->destroying) {
            window->needsPaint = false;
            return window.get();
        }
    }
    return nullptr;
}
