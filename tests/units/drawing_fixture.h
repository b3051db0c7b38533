#pragma once
// A headless kit drawing to a black back buffer, with solid-colour pictures written on demand, so that unit
// drawing can be checked by reading back-buffer pixels.

#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "tests/support/headless_kit.h"
#include "tests/support/png_files.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_folder.h"

class DrawingFixture : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        GfxDrawToBackBuffer(GfxBackBuffer);
        ClearScreen();
    }

    // Writes img/<name>.png, a size x size square of one colour, and loads it.
    int SolidPicture(const std::string& name, int r, int g, int b, int size = 32) {
        const uint32_t rgba = (static_cast<uint32_t>(r) << 24) | (g << 16) | (b << 8) | 0xFF;
        folder_.WriteFile("img/" + name + ".png", fixtures::SolidPng(size, size, rgba));
        return GfxLoadImage(("img/" + name + ".png").c_str(), 0);
    }

    static void ClearScreen() { ::ClearScreen(GfxColor(0, 0, 0)); }

    TempFolder& Folder() { return folder_; }
};
