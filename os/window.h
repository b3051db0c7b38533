#pragma once
// The game's one window, made from a registered window class: its window procedure handles the window's messages
// and can be swapped while the loop runs.

#include "os/window_handle.h"

// Window messages the game sees, with their desktop values.
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;

// Registers a window class; false when the name is empty or already taken.
bool RegisterWindowClass(const char* className, WindowProc procedure);

// Makes a visible, fixed-size window of the registered class whose client area is clientWidth x clientHeight:
// caption, close and minimise, no resizing and no maximise. Null when there is no display or the class is
// unknown. The reason is then in OsLastError(). SDL's displayless drivers count as a display only when asked
// for by name (SDL_VIDEODRIVER=dummy), as tests and recorded runs do. A window made fullscreen covers the
// whole display at the desktop's resolution and keeps clientWidth x clientHeight for when it leaves.
WindowHandle CreateGameWindow(const char* className, const char* title, int clientWidth, int clientHeight,
                              bool fullscreen = false);

// The game's window: the first window made that is not destroyed yet; null when there is none (a replay being
// checked, or after the window closed). The settings screens change the display through it.
WindowHandle GameWindow();

// The part of the display a new window opens on that windows may use (panels and docks left out), in pixels;
// false without a display, the reason then in OsLastError(). Asked before the game's window exists, it starts
// SDL's video once, for good: the window made next takes it over and gives it back when it is destroyed.
bool GetUsableDisplaySize(int* width, int* height);
// Tests and tools: GetUsableDisplaySize answers width x height whatever the display (SDL's dummy display is
// always 1024 x 768); 0 x 0 asks the display again.
void UseScriptedDisplaySize(int width, int height);

// Fullscreen at the desktop's resolution, or back to the window's own client size. While the window is
// fullscreen the mouse pointer hides when it rests. false for an unknown window or when the desktop refuses.
bool SetFullscreen(WindowHandle window, bool fullscreen);
bool IsFullscreen(WindowHandle window);

// Gives the window a client area of clientWidth x clientHeight and centres it on its display. A fullscreen
// window keeps covering the display and takes the size when it leaves fullscreen. false for an unknown window
// or a size below one pixel.
bool SetClientSize(WindowHandle window, int clientWidth, int clientHeight);

// Sends WM_DESTROY to the window's procedure and then removes the window and the messages queued for it.
// False for a window that is unknown or already being destroyed.
bool DestroyWindow(WindowHandle window);

// Swaps the procedure that DispatchMessage calls; gives the previous one (null for an unknown window).
WindowProc SetWindowProc(WindowHandle window, WindowProc procedure);

// What a window does with a message it does not handle itself: WM_CLOSE destroys the window, the rest is
// ignored. Gives 0.
LResult DefWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// Client size of a live window; false for an unknown one.
bool GetClientSize(WindowHandle window, int* width, int* height);

// Why the last window call failed, for the one line the game prints before giving up.
const char* OsLastError();
