#pragma once
// A started kit, a temporary working folder and a clean input snapshot for the menu screens' tests, with a
// way to stage one frame of input.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "shell/input.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
        for (int& binding : PadBindings) binding = 0;
    }
    void TearDown() override {
        ClearInput();
        for (int& binding : PadBindings) binding = 0;
        KitEnd();
    }

    static void ClearInput() {
        std::memset(KeyNow, 0, sizeof KeyNow);
        std::memset(KeyPrev, 0, sizeof KeyPrev);
        PadNow = PadPrev = 0;
    }

    // One frame in which `pressed` are newly down, `held` were down already, and the pad went from padPrev
    // to padNow.
    static void Frame(const std::vector<int>& pressed, const std::vector<int>& held = {}, int padNow = 0,
                      int padPrev = 0) {
        ClearInput();
        for (int key : pressed) KeyNow[key] = KeyDownBit;
        for (int key : held) KeyNow[key] = KeyPrev[key] = KeyDownBit;
        PadNow = padNow;
        PadPrev = padPrev;
    }

    static void ClearScreen(int colour) { GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, colour, 1); }

    TempFolder folder;
};
