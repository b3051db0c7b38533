#pragma once
// How the game's window shows: in a window or fullscreen, and the window's size, a whole scale of the frame or
// as large as fits the display. The player chooses both on the sound settings (F11 and Alt+Enter switch
// fullscreen too) and keeps them in the per-user file "window.txt"; the command line may choose otherwise for
// one run. One path for all: the window opens, changes and switches only through here, so what is in force is
// known to every screen.

#include <vector>

#include "os/window.h"

constexpr const char* WindowSettingsName = "window.txt";

// A windowScale that fits the window to the display, whatever its size.
constexpr double FitDisplayScale = 0.0;
// The largest whole scale the sound settings offer.
constexpr int LargestOfferedScale = 3;

struct DisplaySettings {
    bool fullscreen = false;
    // FitDisplayScale, or the frame's scale: a whole one as the sound settings and "window.txt" give it, any
    // from --scale.
    double windowScale = FitDisplayScale;

    bool operator==(const DisplaySettings&) const = default;
};

// The client area of a window and its scale of the frame.
struct WindowSize {
    double scale = 1.0;
    int width = 0;
    int height = 0;
};

// The window for a display whose usable area is usableWidth x usableHeight, title bar included: the largest
// whole scale that fits, else the largest fraction of the frame that does.
WindowSize FitWindowToDisplay(int usableWidth, int usableHeight);
// The window at `scale` times the frame.
WindowSize WindowAtScale(double scale);
// The window sizes the sound settings offer on that display, in their order: FitDisplayScale first, then each
// whole scale up to LargestOfferedScale whose window fits (title bar included).
std::vector<double> OfferedWindowScales(int usableWidth, int usableHeight);
// OfferedWindowScales of the display the game's window opens on; FitDisplayScale alone without a display.
std::vector<double> OfferedWindowScales();
// The window `windowScale` gives on the display the game's window opens on. FitDisplayScale fits it (the
// frame's own size when the display cannot be asked).
WindowSize WindowSizeFor(double windowScale);

// "window.txt": a line "fullscreen 1" or "fullscreen 0", then a line "size fit" or "size 1" to "size 3" (a file
// from before the size, one line, is read as "size fit"). A missing file, or a line that is not one of these,
// reads as a window fitted to the display.
DisplaySettings ReadDisplaySettings();
// true when the new file is in place.
bool WriteDisplaySettings(const DisplaySettings& settings);

// Opens the game's window as `settings` ask; null with the reason in OsLastError(). The class must be
// registered.
WindowHandle OpenGameWindow(const char* className, const char* title, const DisplaySettings& settings);
// What the game's window shows now (as it was opened, then as changed through here).
DisplaySettings DisplayInForce();
// Puts `settings` in force on the game's window at once: fullscreen or not, and the client size it has as a
// window. false, with one line on stderr, when the desktop refuses the switch; the window's size still
// follows, and DisplayInForce says what is in force. Without a window, true: there is nothing to show.
bool UseDisplaySettings(const DisplaySettings& settings);
// F11 and Alt+Enter: switches between window and fullscreen and keeps the choice in "window.txt" at once.
void ToggleFullscreen();
