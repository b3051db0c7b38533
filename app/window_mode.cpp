#include "app/window_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "os/paths.h"

// "window.txt" holds one line, "fullscreen 1" or "fullscreen 0", the mode the player last chose with F11 or
// Alt+Enter. Anything else in the file is taken as no choice: the game opens in a window.

namespace {

constexpr const char* FullscreenKey = "fullscreen";

// Height kept free below the display's usable area for the title bar and frame that the desktop puts around
// the client area. Generous: a window taller than the display hides the penguins at its bottom.
constexpr int TitleBarRoom = 64;

}  // namespace

WindowSize FitWindowToDisplay(int usableWidth, int usableHeight) {
    const int roomWidth = std::max(usableWidth, 1);
    const int roomHeight = std::max(usableHeight - TitleBarRoom, 1);
    const int whole = std::min(roomWidth / ScreenWidth, roomHeight / ScreenHeight);
    if (whole >= 1) return WindowAtScale(whole);
    // Too small for the frame itself: the side that limits fills its room exactly, the other keeps the aspect.
    if (int64_t{roomWidth} * ScreenHeight <= int64_t{roomHeight} * ScreenWidth) {
        const int height = roomWidth * ScreenHeight / ScreenWidth;
        return WindowSize{static_cast<double>(roomWidth) / ScreenWidth, roomWidth, std::max(height, 1)};
    }
    const int width = roomHeight * ScreenWidth / ScreenHeight;
    return WindowSize{static_cast<double>(roomHeight) / ScreenHeight, std::max(width, 1), roomHeight};
}

WindowSize WindowAtScale(double scale) {
    return WindowSize{scale, static_cast<int>(std::lround(ScreenWidth * scale)),
                      static_cast<int>(std::lround(ScreenHeight * scale))};
}

WindowSize ChooseWindowSize(const Options& options) {
    if (options.scale > 0) return WindowAtScale(options.scale);
    int width = 0;
    int height = 0;
    if (!GetUsableDisplaySize(&width, &height)) return WindowAtScale(1);
    return FitWindowToDisplay(width, height);
}

bool StartsFullscreen(const Options& options) {
    switch (options.startMode) {
        case StartMode::Fullscreen:
            return true;
        case StartMode::Windowed:
            return false;
        case StartMode::Remembered:
            break;
    }
    return ReadFullscreenChoice();
}

bool ReadFullscreenChoice() {
    FILE* file = OpenUserFileForReading(WindowSettingsName);
    if (file == nullptr) return false;
    char key[16] = {};
    int value = 0;
    const bool read = std::fscanf(file, "%15s %d", key, &value) == 2;
    std::fclose(file);
    return read && std::strcmp(key, FullscreenKey) == 0 && value == 1;
}

bool WriteFullscreenChoice(bool fullscreen) {
    return WriteUserFile(WindowSettingsName, std::string(FullscreenKey) + (fullscreen ? " 1\n" : " 0\n"));
}

void ToggleFullscreen(WindowHandle window) {
    const bool fullscreen = !IsFullscreen(window);
    if (SetFullscreen(window, fullscreen)) {
        WriteFullscreenChoice(fullscreen);
    } else {
        std::fprintf(stderr, "Floeward: %s\n", OsLastError());
    }
}
