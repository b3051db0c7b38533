#pragma once
// The message queue: desktop events (close button, exposure, keys) arrive as window messages, taken one at a
// time by the frame loop.

#include "os/window.h"

struct Message {
    WindowHandle window = nullptr;
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Takes the next message off the queue into *message; false when the queue is empty. Pending desktop events
// are turned into messages first (when SDL's video runs). Order: posted and input messages, oldest first; then
// WM_QUIT, once, after PostQuitMessage; then one WM_PAINT for a window that was exposed, however often.
bool PeekMessage(Message* message);
// Makes WM_CHAR from key messages that type a character. Gives true when it made one.
bool TranslateMessage(const Message* message);
// Calls the procedure of the message's window (none for WM_QUIT or a window that is gone) and gives its result.
LResult DispatchMessage(const Message* message);

// Queues WM_QUIT with the exit code in wParam.
void PostQuitMessage(int exitCode);
// Queues any message, as the desktop would; false for a window that is gone. Tests script the queue with it.
bool PostMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam);
