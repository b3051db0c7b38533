#pragma once
// A started headless kit in a fresh temporary folder; screen_pixels.h reads its back buffer.

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"

class HeadlessKitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KitInit(), 0); }
    void TearDown() override { KitEnd(); }

    TempFolder folder_;
};
