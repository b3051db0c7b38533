#pragma once
// Reading the kit's back buffer in tests.

#include <algorithm>
#include <vector>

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

// The whole back buffer, row by row.
inline std::vector<int> Screen() {
    std::vector<int> pixels;
    pixels.reserve(static_cast<size_t>(KitScreenWidth) * KitScreenHeight);
    for (int y = 0; y < KitScreenHeight; ++y)
        for (int x = 0; x < KitScreenWidth; ++x) pixels.push_back(GfxGetPixel(x, y));
    return pixels;
}

struct InkBox {
    int left = KitScreenWidth, top = KitScreenHeight, right = 0, bottom = 0;  // right and bottom exclusive
    int count = 0;
    bool Empty() const { return count == 0; }
};

// Where pixels of a Screen() differ from `background`.
inline InkBox FindInk(const std::vector<int>& pixels, int background) {
    InkBox box;
    for (int y = 0; y < KitScreenHeight; ++y) {
        for (int x = 0; x < KitScreenWidth; ++x) {
            if (pixels[static_cast<size_t>(y) * KitScreenWidth + x] == background) continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}
