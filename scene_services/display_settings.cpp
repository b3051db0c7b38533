#include "scene_services/display_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "os/paths.h"
#include "scene_services/game_constants.h"

namespace {

constexpr const char* FullscreenKey = "fullscreen";
constexpr const char* SizeKey = "size";
constexpr const char* FitDisplayWord = "fit";

// Height kept free below the display's usable area for the title bar and frame that the desktop puts around
// the client area. Generous: a window taller than the display hides the penguins at its bottom.
constexpr int TitleBarRoom = 64;

// The window's size choice in force; whether it is fullscreen is asked of the window itself.
DisplaySettings inForce;

// A whole scale from 1 to LargestOfferedScale as "window.txt" writes it; FitDisplayScale for anything else.
double ReadSizeWord(const char* word) {
    int whole = 0;
    const char* end = word + std::strlen(word);
    const auto [stop, error] = std::from_chars(word, end, whole);
    if (error != std::errc{} || stop != end || whole < 1 || whole > LargestOfferedScale) return FitDisplayScale;
    return whole;
}

bool IsOfferedWholeScale(double scale) {
    return scale >= 1 && scale <= LargestOfferedScale && scale == std::floor(scale);
}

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

// A whole scale fits exactly when it is no larger than the fitted window's scale, which is the largest whole
// one that fits (or a fraction below 1 when none does).
std::vector<double> OfferedWindowScales(int usableWidth, int usableHeight) {
    const double fitted = FitWindowToDisplay(usableWidth, usableHeight).scale;
    std::vector<double> scales = {FitDisplayScale};
    for (int whole = 1; whole <= LargestOfferedScale && whole <= fitted; ++whole) scales.push_back(whole);
    return scales;
}

std::vector<double> OfferedWindowScales() {
    int width = 0;
    int height = 0;
    if (!GetUsableDisplaySize(&width, &height)) return {FitDisplayScale};
    return OfferedWindowScales(width, height);
}

WindowSize WindowSizeFor(double windowScale) {
    if (windowScale > FitDisplayScale) return WindowAtScale(windowScale);
    int width = 0;
    int height = 0;
    if (!GetUsableDisplaySize(&width, &height)) return WindowAtScale(1);
    return FitWindowToDisplay(width, height);
}

DisplaySettings ReadDisplaySettings() {
    DisplaySettings settings;
    FILE* file = OpenUserFileForReading(WindowSettingsName);
    if (file == nullptr) return settings;
    char key[16] = {};
    char value[16] = {};
    while (std::fscanf(file, "%15s %15s", key, value) == 2) {
        if (std::strcmp(key, FullscreenKey) == 0) settings.fullscreen = std::strcmp(value, "1") == 0;
        if (std::strcmp(key, SizeKey) == 0) settings.windowScale = ReadSizeWord(value);
    }
    std::fclose(file);
    return settings;
}

// A scale that is not one the file can hold (a fraction from --scale) is kept as fitted.
bool WriteDisplaySettings(const DisplaySettings& settings) {
    const std::string size = IsOfferedWholeScale(settings.windowScale)
                                 ? std::to_string(static_cast<int>(settings.windowScale))
                                 : std::string(FitDisplayWord);
    return WriteUserFile(WindowSettingsName, std::string(FullscreenKey) + (settings.fullscreen ? " 1\n" : " 0\n") +
                                                 SizeKey + " " + size + "\n");
}

WindowHandle OpenGameWindow(const char* className, const char* title, const DisplaySettings& settings) {
    const WindowSize size = WindowSizeFor(settings.windowScale);
    const WindowHandle window = CreateGameWindow(className, title, size.width, size.height, settings.fullscreen);
    if (window != nullptr) inForce = settings;
    return window;
}

DisplaySettings DisplayInForce() {
    DisplaySettings settings = inForce;
    if (const WindowHandle window = GameWindow()) settings.fullscreen = IsFullscreen(window);
    return settings;
}

// The size comes first: a window leaving fullscreen then opens at its new size at once.
bool UseDisplaySettings(const DisplaySettings& settings) {
    const WindowHandle window = GameWindow();
    if (window == nullptr) {
        inForce = settings;
        return true;
    }
    if (settings.windowScale != inForce.windowScale) {
        const WindowSize size = WindowSizeFor(settings.windowScale);
        if (SetClientSize(window, size.width, size.height)) inForce.windowScale = settings.windowScale;
    }
    if (settings.fullscreen == IsFullscreen(window)) return true;
    if (!SetFullscreen(window, settings.fullscreen)) {
        std::fprintf(stderr, "Floeward: %s\n", OsLastError());
        return false;
    }
    return true;
}

void ToggleFullscreen() {
    DisplaySettings toggled = DisplayInForce();
    toggled.fullscreen = !toggled.fullscreen;
    if (!UseDisplaySettings(toggled)) return;
    DisplaySettings kept = ReadDisplaySettings();
    kept.fullscreen = toggled.fullscreen;
    WriteDisplaySettings(kept);
}
