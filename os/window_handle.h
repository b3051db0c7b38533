#pragma once
// A game window as the game and the platform's own parts name it, and the procedure that handles its messages.

#include <cstdint>

struct OsWindow;
using WindowHandle = OsWindow*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(WindowHandle window, unsigned message, WParam wParam, LParam lParam);
