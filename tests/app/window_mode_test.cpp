/*
 * Checks how the window's scale and mode are chosen, in two tables of cases. ParseOptions first
 * turns command-line words into Options. StartingDisplay then takes such Options, here filled in
 * by hand, and lays them over the settings file and the display size to give the final
 * DisplaySettings. The file lives in a temporary folder made anew for each case, while the
 * scripted display size is shared state that the second test has to reset when it is done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/window_mode.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(WindowOptions, ScaleAndModeFromTheCommandLine) {
    struct Case {
        const char* name;
        std::vector<const char*> words;
        // For a result other than RunTheGame the loop stops after comparing this value, so the
        // scale and mode in those rows are placeholders.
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
        // Parsing expects the program name in front, so "--scale", "2" becomes three words and
        // argc is 3.
        std::vector<const char*> argv = {"floeward"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        Options options;
        // Messages for the refused rows go to an unnamed temporary file instead of the test's
        // output; closing it also deletes it.
        FILE* sink = std::tmpfile();
        const int result = ParseOptions(static_cast<int>(argv.size()), argv.data(), options, sink, sink);
        std::fclose(sink);
        EXPECT_EQ(result, c.result);
        if (result != RunTheGame) continue;
        EXPECT_DOUBLE_EQ(options.scale, c.scale);
        EXPECT_EQ(options.startMode, c.mode);
    }
}

// The player's "window.txt" decides unless the command line does; a size kept on a larger display opens fitted.
TEST(StartingDisplay, TheKeptSettingsWithTheCommandLineOverThem) {
    struct Case {
        const char* name;
        // A null pointer writes no file at all, which is a different case from a file that lacks a
        // line.
        const char* file;
        int displayWidth, displayHeight;
        double scale;  // --scale, 0 for none
        StartMode mode;
        DisplaySettings expected;
    } cases[] = {
        {"no file", nullptr, 1920, 1080, 0, StartMode::Remembered, {false, FitDisplayScale}},
        {"kept", "fullscreen 1\nsize 2\n", 3840, 2160, 0, StartMode::Remembered, {true, 2}},
        {"kept before the size", "fullscreen 1\n", 3840, 2160, 0, StartMode::Remembered, {true, FitDisplayScale}},
        {"a kept size the display no longer fits", "fullscreen 0\nsize 2\n", 1366, 768, 0, StartMode::Remembered,
         {false, FitDisplayScale}},
        {"--scale over the kept size", "fullscreen 0\nsize 2\n", 3840, 2160, 1.5, StartMode::Remembered,
         {false, 1.5}},
        {"--scale larger than the display", nullptr, 1366, 768, 2, StartMode::Remembered, {false, 2}},
        {"--window over fullscreen", "fullscreen 1\nsize 1\n", 1920, 1080, 0, StartMode::Windowed, {false, 1}},
        {"--fullscreen over a window", "fullscreen 0\n", 1920, 1080, 0, StartMode::Fullscreen,
         {true, FitDisplayScale}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.file != nullptr) folder.WriteFile(UserFile(WindowSettingsName), c.file);
        // The size matters for a kept scale of 2: it stands on 3840 x 2160 but falls back to
        // FitDisplayScale on 1366 x 768. The same 2 given as --scale stands even on 1366 x 768.
        UseScriptedDisplaySize(c.displayWidth, c.displayHeight);
        Options options;
        options.scale = c.scale;
        options.startMode = c.mode;
        EXPECT_EQ(StartingDisplay(options), c.expected);
    }
    // The scripted size outlives the test, so without this line later tests in the same process
    // would start with the last row's 1920 x 1080.
    UseScriptedDisplaySize(0, 0);
}

}  // namespace
