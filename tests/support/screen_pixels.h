#pragma once
// Reading the kit's back buffer in tests.

#include "kit/kit.h"

// Fills the whole back buffer with `colour`, with no clip area and no blending left over from earlier draws.
inline void ClearScreen(int colour) {
    GfxSetClipArea(0, 0, KitScreenWidth, KitScreenHeight);
    GfxSetBlendMode(0, 0);
    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, colour, 1);
}

// Pixels of exactly `colour` in x0 <= x < x1, y0 <= y < y1 of the back buffer.
inline int CountPixels(int x0, int y0, int x1, int y1, int colour) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) count += GfxGetPixel(x, y) == colour ? 1 : 0;
    }
    return count;
}
