#pragma once
// For kit/ only: the SDL window behind a game window, so that the kit can present into it.

#include "os/window.h"

struct SDL_Window;
SDL_Window* SdlWindowOf(WindowHandle window);
