#pragma once
// The window's size and mode. At start the window is the game's frame times the largest whole number that fits
// the display (a fraction of the frame on a display too small for it), or fullscreen when the player left the
// game so; the command line overrides both. F11 and Alt+Enter switch between window and fullscreen while the
// game runs, and the choice is kept in the per-user file "window.txt".

#include "app/options.h"
#include "os/window.h"

constexpr const char* WindowSettingsName = "window.txt";

// The client area of the window and its scale of the frame.
struct WindowSize {
    double scale = 1.0;
    int width = 0;
    int height = 0;
};

// The window for a display whose usable area is usableWidth x usableHeight, title bar included.
WindowSize FitWindowToDisplay(int usableWidth, int usableHeight);
// The window at `scale` times the frame.
WindowSize WindowAtScale(double scale);
// As --scale asks, else fitted to the display (the frame's own size when the display cannot be asked).
WindowSize ChooseWindowSize(const Options& options);

// As --fullscreen or --window say, else as the player left the game.
bool StartsFullscreen(const Options& options);

// The fullscreen choice kept in "window.txt"; false (a window) when there is none.
bool ReadFullscreenChoice();
// true when the new file is in place.
bool WriteFullscreenChoice(bool fullscreen);

// Switches `window` between window and fullscreen and keeps the choice for the next start.
void ToggleFullscreen(WindowHandle window);
