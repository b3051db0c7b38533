#pragma once
// Resetting the input snapshot, so that no key, pad bit or pad binding carries over from one test or one
// staged frame to the next.

#include <cstring>
#include <initializer_list>

#include "scene_services/input.h"

// Nothing down now or in the previous frame; the pad bindings stay.
inline void ClearSnapshot() {
    std::memset(KeyNow, 0, sizeof KeyNow);
    std::memset(KeyPrev, 0, sizeof KeyPrev);
    PadNow = 0;
    PadPrev = 0;
}

// As ClearSnapshot, no pad bit bound to any action either, and the keyboard keys back to the defaults.
inline void ClearInput() {
    ClearSnapshot();
    for (int& binding : PadBindings) binding = 0;
    KeyBindings = DefaultKeyBindings;
}

// Moves the snapshot on as the frame loop does, to exactly `keys` down and the pad's `pad` bits.
inline void NextSnapshot(std::initializer_list<int> keys = {}, int pad = 0) {
    std::memcpy(KeyPrev, KeyNow, sizeof KeyNow);
    std::memset(KeyNow, 0, sizeof KeyNow);
    for (int key : keys) KeyNow[key] = KeyDownBit;
    PadPrev = PadNow;
    PadNow = pad;
}
