/*
 * Checks how the game window's size and fullscreen choice are worked out, kept in a file and put
 * in force. The sizing tests run tables of display sizes through functions that take only a width
 * and a height. The file tests put text in a temporary folder and read it as settings, or write
 * settings and compare the text. The last tests open a window on a scripted display, change it and
 * look at both its state and the file, because a change in force and a kept choice are separate
 * things.
 */
#include "scene_services/display_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/os_state.h"
#include "tests/support/temp_folder.h"

namespace {

// The limit is the tighter of width / 1000 and (height - 64) / 800, the 64 being the title bar. At
// 1366 x 768 the height decides: 704 / 800 = 0.88, so 880 x 704. From 1 upwards the scale is
// rounded down to a whole number: 3840 x 2160 gives 2096 / 800 = 2.62 and so 2. At 640 x 1024 the
// width decides, with 0.64.
TEST(WindowSize, LargestWholeScaleThatFitsElseTheLargestFraction) {
    struct Case {
        int displayWidth, displayHeight;
        double scale;
        int width, height;
    } cases[] = {
        {1366, 768, 0.88, 880, 704},   {1920, 1080, 1, 1000, 800}, {2560, 1440, 1, 1000, 800},
        {3840, 2160, 2, 2000, 1600},   {800, 600, 0.67, 670, 536}, {5120, 2880, 3, 3000, 2400},
        {1000, 1600, 1, 1000, 800},    {640, 1024, 0.64, 640, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.displayWidth) + " x " + std::to_string(c.displayHeight));
        const WindowSize size = FitWindowToDisplay(c.displayWidth, c.displayHeight);
        // The scale may be a fraction, so it is compared with a tolerance, while the pixel sizes
        // must match exactly.
        EXPECT_NEAR(size.scale, c.scale, 0.005);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

// The title bar takes 64 pixels of the usable height: 1× needs 1000 x 864.
TEST(WindowSize, OnlyTheWholeScalesThatFitAreOffered) {
    // The vectors are compared in order: the fitted size comes first, then the whole scales from
    // small to large. At 1000 x 863 only 799 of the 800 pixels are left, so 1 is missing. 7680 x
    // 4320 has room for 5, yet the list ends at 3.
    struct Case {
        int displayWidth, displayHeight;
        std::vector<double> offered;
    } cases[] = {
        {1366, 768, {FitDisplayScale}},
        {1000, 864, {FitDisplayScale, 1}},
        {1000, 863, {FitDisplayScale}},
        {999, 2000, {FitDisplayScale}},
        {1920, 1080, {FitDisplayScale, 1}},
        {3840, 2160, {FitDisplayScale, 1, 2}},
        {5120, 2880, {FitDisplayScale, 1, 2, 3}},
        {7680, 4320, {FitDisplayScale, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.displayWidth) + " x " + std::to_string(c.displayHeight));
        EXPECT_EQ(OfferedWindowScales(c.displayWidth, c.displayHeight), c.offered);
    }
}

// What can't be read falls back to a window at the fitted size and is no error. Only the number 1
// means fullscreen; 2 counts as a window. The size line may be missing, and a size that isn't one
// of the offered whole scales, such as 4, 1.5 or "2x", is read as fitted.
TEST(DisplaySettingsFile, ReadsTheOneLineFormatAndTheSizeAfterIt) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool fullscreen;
        double windowScale;
    } cases[] = {
        {"no file", nullptr, false, FitDisplayScale},
        {"fullscreen, as before the size", "fullscreen 1\n", true, FitDisplayScale},
        {"no line end", "fullscreen 1", true, FitDisplayScale},
        {"window", "fullscreen 0\n", false, FitDisplayScale},
        {"other number", "fullscreen 2\n", false, FitDisplayScale},
        {"other key", "windowed 1\n", false, FitDisplayScale},
        {"long word", "fullscreenfullscreenfullscreen 1\n", false, FitDisplayScale},
        {"empty", "", false, FitDisplayScale},
        {"a whole scale", "fullscreen 0\nsize 2\n", false, 2},
        {"fitted", "fullscreen 1\nsize fit\n", true, FitDisplayScale},
        {"the largest offered", "fullscreen 0\nsize 3\n", false, 3},
        {"a scale never offered", "fullscreen 0\nsize 4\n", false, FitDisplayScale},
        {"a fraction", "fullscreen 0\nsize 1.5\n", false, FitDisplayScale},
        {"zero", "fullscreen 0\nsize 0\n", false, FitDisplayScale},
        {"a number and letters", "fullscreen 0\nsize 2x\n", false, FitDisplayScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so no case reads the text of the one before, and a null
        // text really leaves no file.
        TempFolder folder;
        if (c.text != nullptr) folder.WriteFile(UserFile(WindowSettingsName), c.text);
        const DisplaySettings read = ReadDisplaySettings();
        EXPECT_EQ(read.fullscreen, c.fullscreen);
        EXPECT_EQ(read.windowScale, c.windowScale);
    }
}

// The text is compared exactly, then read again. The settings read back have their own column
// because they can differ from those written: 1.5 is stored as "fit".
TEST(DisplaySettingsFile, WritesTwoLinesThatReadBack) {
    struct Case {
        DisplaySettings settings;
        const char* text;
        DisplaySettings readBack;
    } cases[] = {
        {{false, FitDisplayScale}, "fullscreen 0\nsize fit\n", {false, FitDisplayScale}},
        {{true, 2}, "fullscreen 1\nsize 2\n", {true, 2}},
        {{false, 1.5}, "fullscreen 0\nsize fit\n", {false, FitDisplayScale}},  // --scale's is never kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder folder;
        ASSERT_TRUE(WriteDisplaySettings(c.settings));
        EXPECT_EQ(folder.ReadFile(UserFile(WindowSettingsName)), c.text);
        EXPECT_EQ(ReadDisplaySettings(), c.readBack);
    }
}

// Registering a window class takes a procedure; this one leaves every message to the default
// handling, as the tests need no reaction of their own.
LResult QuietWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The game's window on SDL's dummy driver, on a display scripted to a 4K screen's usable size.
class DisplayInForceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test, but the class is registered once per process, which the
        // static sees to. It also keeps the result, so a failed registration fails every later
        // test of the fixture too.
        static const bool registered = RegisterWindowClass("DisplayInForce", QuietWindowProc);
        ASSERT_TRUE(registered);
        // The size must be scripted before a test opens its window, since the fitted size is
        // worked out from it.
        UseScriptedDisplaySize(3840, 2160);
    }
    void TearDown() override {
        // The window is null when a test ended before opening one.
        if (window != nullptr) DestroyWindow(window);
        UseScriptedDisplaySize(0, 0);
        DrainQueue();
    }

    void Open(const DisplaySettings& settings) {
        window = OpenGameWindow("DisplayInForce", "Floeward", settings);
        ASSERT_NE(window, nullptr) << OsLastError();
        // UseDisplaySettings and ToggleFullscreen are handed no window, so the one opened here has
        // to be the one the program knows as its own.
        ASSERT_EQ(GameWindow(), window);
    }
    std::pair<int, int> ClientSize() const {
        // Starting from 0 x 0 makes a failed query show up as a wrong size and not as a chance
        // value.
        int width = 0;
        int height = 0;
        EXPECT_TRUE(GetClientSize(window, &width, &height));
        return {width, height};
    }

    // Members are constructed before SetUp runs, so the driver is chosen before the test opens its
    // window.
    const ScopedVariable driver{"SDL_VIDEODRIVER", "dummy"};
    TempFolder folder;
    WindowHandle window = nullptr;
};

TEST_F(DisplayInForceTest, TheWindowOpensAndChangesAsTheSettingsSay) {
    Open({false, FitDisplayScale});
    EXPECT_EQ(ClientSize(), std::make_pair(2000, 1600)) << "fitted to 3840 x 2160";
    EXPECT_EQ(DisplayInForce(), (DisplaySettings{false, FitDisplayScale}));

    ASSERT_TRUE(UseDisplaySettings({false, 1}));
    EXPECT_EQ(ClientSize(), std::make_pair(1000, 800));
    EXPECT_EQ(DisplayInForce(), (DisplaySettings{false, 1}));

    // The scale stays 1 in the settings while the window is fullscreen, so leaving fullscreen has
    // a size to go back to.
    ASSERT_TRUE(UseDisplaySettings({true, 1}));
    EXPECT_TRUE(IsFullscreen(window));
    EXPECT_EQ(DisplayInForce(), (DisplaySettings{true, 1}));

    ASSERT_TRUE(UseDisplaySettings({false, 1}));
    EXPECT_FALSE(IsFullscreen(window));
    EXPECT_EQ(DisplayInForce(), (DisplaySettings{false, 1}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / UserFile(WindowSettingsName)))
        << "changes in force write no file";
}

// F11 keeps its switch at once, and the size the file holds with it.
TEST_F(DisplayInForceTest, ToggleFullscreenSwitchesAndKeepsTheChoiceWithTheKeptSize) {
    // The file says 2 and the window opens at 1, so the test can tell the two apart. The toggle
    // must change only the fullscreen line and keep the file's 2; writing the size in force would
    // put a 1 there.
    folder.WriteFile(UserFile(WindowSettingsName), "fullscreen 0\nsize 2\n");
    Open({false, 1});
    ToggleFullscreen();
    EXPECT_TRUE(IsFullscreen(window));
    EXPECT_EQ(folder.ReadFile(UserFile(WindowSettingsName)), "fullscreen 1\nsize 2\n");
    ToggleFullscreen();
    EXPECT_FALSE(IsFullscreen(window));
    EXPECT_EQ(folder.ReadFile(UserFile(WindowSettingsName)), "fullscreen 0\nsize 2\n");
    // The kept size of 2 isn't applied to the window by the toggles either.
    EXPECT_EQ(DisplayInForce(), (DisplaySettings{false, 1}));
}

}  // namespace
