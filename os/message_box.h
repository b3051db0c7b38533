#pragma once
// The error box: the game's own detected errors are shown in a modal box with one OK button.

#include "os/window.h"

constexpr unsigned MB_OK = 0x0;
constexpr int IDOK = 1;

// Shows text and caption (UTF-8) in a message box, or on stderr when there is no display. Gives IDOK.
int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned type);

// Tests read the boxes shown instead of showing them: while set, each box only calls `observer`.
using MessageBoxObserver = void (*)(const char* text, const char* caption);
void ObserveMessageBoxes(MessageBoxObserver observer);
