#pragma once
// Inside the kit: how one reading of a pad becomes PadState's bit mask. Kept apart from SDL so that the
// rule can be checked without a pad.

#include <cstdint>

constexpr int PadDown = 0x1;
constexpr int PadLeft = 0x2;
constexpr int PadRight = 0x4;
constexpr int PadUp = 0x8;
constexpr int PadFirstButtonBit = 0x10;
constexpr int PadButtonCount = 24;  // buttons 1..24 fill the rest of the mask's low 28 bits

// A pad as read in one frame, in SDL's conventions: axes from -32768 to 32767, y growing downward.
struct PadReading {
    int stickX = 0;
    int stickY = 0;
    bool hatUp = false;
    bool hatDown = false;
    bool hatLeft = false;
    bool hatRight = false;
    uint32_t buttons = 0;  // bit k: button k + 1 is down
};

// True when an axis stands more than 35 % of the way from the centre to the end on its side.
bool AxisPastThreshold(int value, bool positiveSide);

// 1 down, 2 left, 4 right, 8 up from the stick and the hat together; 0x10 << k for button k + 1, k < 24.
int PadMaskOf(const PadReading& reading);
