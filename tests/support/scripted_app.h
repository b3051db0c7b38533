#pragma once
// A whole run through RunApp with a scripted clock and keyboard: the real window (SDL's dummy driver), the real
// kit and scenes. `present` stands in for the present after each frame; there the test sets the next frame's
// input and, when it has seen enough, posts the quit message.

#include "app/app.h"
#include "kit/kit.h"
#include "os/clock.h"
#include "os/keyboard.h"

// Starts with no key down; puts the real present, clock and keyboard back when the run ends.
inline void RunAppScripted(int (*present)()) {
    const uint8_t noKeys[KeyboardStateSize] = {};
    UseScriptedKeyboard(noKeys);
    UseScriptedClock(100000);
    PresentFrame = present;
    RunApp();
    PresentFrame = GfxPresent;
    UseRealClock();
    UseScriptedKeyboard(nullptr);
}
