#pragma once
// Inside os/: what the window, the message queue and the keyboard share. Not for the game; tests of os/ use it.

#include <cstdint>

#include "os/window_handle.h"

// The virtual-key code of a physical key (an SDL scancode) whose current layout meaning is `keycode` (an SDL
// keycode); 0 for a key the game's desktop has no code for. Letters follow the layout, as desktop key codes do,
// so the key labelled Z is 'Z' on any keyboard; every other key goes by its position.
int VirtualKeyOf(int scancode, int keycode);

// The generic code that a left/right specific key also sets (VK_SHIFT for VK_LSHIFT); 0 when there is none.
int GenericVirtualKeyOf(int virtualKey);

// Left and right variants of the modifier keys, as desktop key codes number them.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// Whether `driver` (an SDL video driver name, or null) is one of SDL's drivers that show nothing.
bool IsDisplaylessDriver(const char* driver);

// The live game window that SDL knows by `sdlWindowId`; null for none.
WindowHandle WindowOfSdlId(uint32_t sdlWindowId);
// Whether `window` is a live game window (not yet destroyed).
bool IsLiveWindow(WindowHandle window);
// The procedure DispatchMessage calls for a live window; null for any other.
WindowProc ProcedureOf(WindowHandle window);

// Set by the message queue: the window needs repainting (a coalesced WM_PAINT waits for it).
void MarkForPaint(WindowHandle window);
// Takes the paint request of the first live window that has one; null when none waits.
WindowHandle TakePaintRequest();
// Told by the message queue at each pump whether the mouse moved: over a fullscreen main window the pointer
// shows while it moves and hides once it has rested a moment.
void ShowPointerWhileItMoves(bool moved);
// Sets what DestroyWindow calls with each window it destroys, before the window's memory goes: the message queue, on
// its first use, asks for its function that drops every message queued for the window. One listener; null for none.
using WindowDestroyedListener = void (*)(WindowHandle window);
void ListenForDestroyedWindows(WindowDestroyedListener listener);

// The text input's part of each desktop event the queue takes (os/text_input.h): typed text, and Backspace.
union SDL_Event;
void NoteTextEvent(const SDL_Event& event);
