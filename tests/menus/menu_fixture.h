#pragma once
// A started kit, a temporary working folder and a clean input snapshot for the menu screens' tests, with a
// way to stage one frame of input.

#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"
#include "scene_services/input.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
    }
    void TearDown() override {
        ClearInput();
        KitEnd();
    }

    // One frame in which `pressed` are newly down, `held` were down already, and the pad went from padPrev
    // to padNow.
    static void Frame(const std::vector<int>& pressed, const std::vector<int>& held = {}, int padNow = 0,
                      int padPrev = 0) {
        ClearSnapshot();
        for (int key : pressed) KeyNow[key] = KeyDownBit;
        for (int key : held) KeyNow[key] = KeyPrev[key] = KeyDownBit;
        PadNow = padNow;
        PadPrev = padPrev;
    }

    TempFolder folder;
};
