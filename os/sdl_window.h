#pragma once
// For kit/ only: the SDL window behind a game window, so that the kit can present into it.

#include "os/window.h"

struct SDL_Window;
// Null for a window that is unknown or already destroyed.
SDL_Window* SdlWindowOf(WindowHandle window);

// The game destroys its window (on WM_CLOSE) before the kit shuts down. Whoever renders into the window
// must let go of what it made for it (a renderer, its textures) before the SDL window goes: the hook is
// called with that SDL window just before it is destroyed. Null stops the calls.
using SdlWindowClosingHook = void (*)(SDL_Window* window);
void WatchSdlWindowClosing(SdlWindowClosingHook hook);
