/*
 * Starts the kit before each test and ends it afterwards, so a derived SetUp must call this one
 * before it loads or draws. Screen() copies the back buffer row by row, with (x, y) at y *
 * KitScreenWidth + x, and FindInk relies on that order to bound the changed pixels.
 */
#pragma once
// A started headless kit in a fresh temporary folder, and ways to read its back buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kit/kit.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"

class HeadlessKitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KitInit(), 0); }
    void TearDown() override { KitEnd(); }

    static std::vector<int> Screen() {
        std::vector<int> pixels;
        pixels.reserve(static_cast<size_t>(KitScreenWidth) * KitScreenHeight);
        for (int y = 0; y < KitScreenHeight; ++y)
            for (int x = 0; x < KitScreenWidth; ++x) pixels.push_back(GfxGetPixel(x, y));
        return pixels;
    }

    TempFolder folder_;
};

struct InkBox {
    // Starts inside out, so the first differing pixel sets all four sides; without one, the sides
    // mean nothing and only count does.
    int left = KitScreenWidth, top = KitScreenHeight, right = 0, bottom = 0;  // right and bottom exclusive
    int count = 0;
    bool Empty() const { return count == 0; }
};

// Where pixels differ from `background`.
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
