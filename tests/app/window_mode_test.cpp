#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/window_mode.h"
#include "tests/support/temp_folder.h"

namespace {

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
        EXPECT_NEAR(size.scale, c.scale, 0.005);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(WindowOptions, ScaleAndModeFromTheCommandLine) {
    struct Case {
        const char* name;
        std::vector<const char*> words;
        int result;
        double scale;
        StartMode mode;
    } cases[] = {
        {"nothing asked", {}, RunTheGame, 0, StartMode::Remembered},
        {"whole scale", {"--scale", "2"}, RunTheGame, 2, StartMode::Remembered},
        {"fraction with '='", {"--scale=0.85"}, RunTheGame, 0.85, StartMode::Remembered},
        {"smallest", {"--scale", "0.25"}, RunTheGame, 0.25, StartMode::Remembered},
        {"largest", {"--scale", "8"}, RunTheGame, 8, StartMode::Remembered},
        {"too small", {"--scale", "0.2"}, ExitBadUsage, 0, StartMode::Remembered},
        {"too large", {"--scale", "8.5"}, ExitBadUsage, 0, StartMode::Remembered},
        {"not a number", {"--scale", "big"}, ExitBadUsage, 0, StartMode::Remembered},
        {"trailing letters", {"--scale", "2x"}, ExitBadUsage, 0, StartMode::Remembered},
        {"decimal comma", {"--scale", "0,85"}, ExitBadUsage, 0, StartMode::Remembered},
        {"fullscreen", {"--fullscreen"}, RunTheGame, 0, StartMode::Fullscreen},
        {"window", {"--window"}, RunTheGame, 0, StartMode::Windowed},
        {"the last mode wins", {"--fullscreen", "--window"}, RunTheGame, 0, StartMode::Windowed},
        {"a mode takes no value", {"--fullscreen=1"}, ExitBadUsage, 0, StartMode::Remembered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv = {"floeward"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        Options options;
        FILE* sink = std::tmpfile();
        const int result = ParseOptions(static_cast<int>(argv.size()), argv.data(), options, sink, sink);
        std::fclose(sink);
        EXPECT_EQ(result, c.result);
        if (result != RunTheGame) continue;
        EXPECT_DOUBLE_EQ(options.scale, c.scale);
        EXPECT_EQ(options.startMode, c.mode);
    }
}

TEST(WindowSize, AskedScaleGivesTheWindowWhateverTheDisplay) {
    Options options;
    options.scale = 1.5;
    const WindowSize size = ChooseWindowSize(options);
    EXPECT_EQ(size.width, 1500);
    EXPECT_EQ(size.height, 1200);
}

TEST(FullscreenChoice, RememberedInItsOwnFileAndOverriddenByTheCommandLine) {
    TempFolder folder;
    EXPECT_FALSE(ReadFullscreenChoice()) << "no file: a window";
    ASSERT_TRUE(WriteFullscreenChoice(true));
    EXPECT_EQ(folder.ReadFile(UserFile("window.txt")), "fullscreen 1\n");
    struct Case {
        StartMode mode;
        bool fullscreen;
    } cases[] = {{StartMode::Remembered, true}, {StartMode::Windowed, false}, {StartMode::Fullscreen, true}};
    for (const Case& c : cases) {
        Options options;
        options.startMode = c.mode;
        EXPECT_EQ(StartsFullscreen(options), c.fullscreen) << static_cast<int>(c.mode);
    }
    ASSERT_TRUE(WriteFullscreenChoice(false));
    EXPECT_FALSE(ReadFullscreenChoice());
}

TEST(FullscreenChoice, AnythingButTheOneLineMeansAWindow) {
    struct Case {
        const char* name;
        const char* text;
        bool fullscreen;
    } cases[] = {
        {"fullscreen", "fullscreen 1\n", true},
        {"no line end", "fullscreen 1", true},
        {"window", "fullscreen 0\n", false},
        {"other number", "fullscreen 2\n", false},
        {"other key", "windowed 1\n", false},
        {"long word", "fullscreenfullscreenfullscreen 1\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.WriteFile(UserFile("window.txt"), c.text);
        EXPECT_EQ(ReadFullscreenChoice(), c.fullscreen);
    }
}

}  // namespace
