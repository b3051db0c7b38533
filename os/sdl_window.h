#pragma once
// For kit/ only: the SDL window behind a game window, so that the kit can present into it.

#include "os/window_handle.h"

struct SDL_Window;
// Null for a window that is unknown or already destroyed: the game destroys its window (on WM_CLOSE) before
// the kit shuts down, and SDL frees the window's surface with it.
SDL_Window* SdlWindowOf(WindowHandle window);

// How many times the desktop has asked for the window to be painted again (it was exposed, and may no longer
// show what was last presented).
unsigned WindowExposures(WindowHandle window);
