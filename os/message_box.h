#pragma once
// The error box: the game's own detected errors are shown in a modal box with one OK button.

#include "os/window.h"

constexpr unsigned MB_OK = 0x0;

// Shows text and caption (UTF-8) in a message box and returns once it is closed, or prints them as one line on stderr
// when there is no display or the box cannot be shown.
void MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned type);

// Tests read the boxes shown instead of showing them: while set, each box only calls `observer`.
using MessageBoxObserver = void (*)(const char* text, const char* caption);
void ObserveMessageBoxes(MessageBoxObserver observer);
