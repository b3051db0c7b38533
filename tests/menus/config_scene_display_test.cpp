// The sound settings' display, window size and language rows, on the game's window (SDL's dummy driver) with
// the usable display scripted.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "menus/config_scene.h"
#include "menus/key_con_scene.h"
#include "menus/title_scene.h"
#include "os/language.h"
#include "scene_services/settings_files.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/os_state.h"
#include "tests/support/text_draws.h"

namespace {

namespace fs = std::filesystem;

// Hands each message to the default handling, so the window adds no reaction of its own while the
// tests resize and destroy it.
LResult QuietWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

class ConfigDisplayTest : public MenuFixture {
protected:
    void SetUp() override {
        // The fixture is built anew for each test, but the static runs the registration once and
        // keeps its result, so the class name is not registered a second time.
        static const bool registered = RegisterWindowClass("ConfigDisplay", QuietWindowProc);
        ASSERT_TRUE(registered);
        ASSERT_TRUE(UseLanguage(Japanese));
        MenuFixture::SetUp();
    }
    // Undoes the state that would outlive the test: the window, the scripted display size and the
    // language. The queue is drained last, after the window is destroyed, so that messages from
    // its end do not reach the next test.
    void TearDown() override {
        MenuFixture::TearDown();
        Close();
        UseScriptedDisplaySize(0, 0);
        UseLanguage(Japanese);
        DrainQueue();
    }

    // The game's window as the game would open it with `settings` on a display of that usable size.
    void Open(int displayWidth, int displayHeight, const DisplaySettings& settings) {
        // Tests call Open once per case, and overwriting the handle would leave the earlier window
        // open. The display size is then scripted before the new window opens, because a fitted
        // window takes its size from it.
        Close();
        UseScriptedDisplaySize(displayWidth, displayHeight);
        window = OpenGameWindow("ConfigDisplay", "Floeward", settings);
        ASSERT_NE(window, nullptr) << OsLastError();
    }
    // Clearing the handle makes a second call harmless; Open and TearDown both call this without
    // knowing whether a window is there.
    void Close() {
        if (window != nullptr) DestroyWindow(window);
        window = nullptr;
    }
    std::pair<int, int> ClientSize() const {
        int width = 0;
        int height = 0;
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that gives one.
        EXPECT_TRUE(GetClientSize(window, &width, &height));
        return {width, height};
    }
    bool UserFileExists(const char* name) const { return fs::exists(folder.Path() / UserFile(name)); }

    // One frame of the scene with these keys newly pressed; what update gives.
    static Scenes* Step(ConfigScene& config, const std::vector<int>& pressed, int padNow = 0) {
        // The frame's input must be in place before update reads it. The held list stays empty, so
        // each call counts as a fresh press and not as a key kept down.
        Frame(pressed, {}, padNow);
        return config.update(nullptr);
    }

    // A member is initialised before SetUp runs, so the driver is already chosen when a test opens
    // its window. It lasts as long as the fixture does.
    const ScopedVariable driver{"SDL_VIDEODRIVER", "dummy"};
    WindowHandle window = nullptr;
};

// Each row is a ring. The window sizes here run fitted, 1×, 2× and round again, so three presses
// of right return to fitted and one press of left from fitted gives 2×. The display and the
// language have two values each, so either arrow leads to the other one.
TEST_F(ConfigDisplayTest, LeftAndRightChangeTheDisplaySizeAndLanguageAtOnceWritingNothing) {
    struct Case {
        const char* name;
        int row;
        std::vector<std::vector<int>> presses;  // one frame each
        bool fullscreen;
        double windowScale;
        // Not checked after fullscreen: SDL's dummy driver does not give a window its size back when it leaves.
        std::pair<int, int> clientSize;
        const char* language;
    };
    // A 4K screen's usable area: fitted is 2000 x 1600 (2×), and 1× and 2× are offered, 3× is not.
    const Case cases[] = {
        {"right: fullscreen", ConfigRowDisplay, {{VK_RIGHT}}, true, FitDisplayScale, {}, Japanese},
        {"left: fullscreen, the two in a ring", ConfigRowDisplay, {{VK_LEFT}}, true, FitDisplayScale, {}, Japanese},
        {"twice: a window again", ConfigRowDisplay, {{VK_RIGHT}, {VK_RIGHT}}, false, FitDisplayScale, {}, Japanese},
        {"right: 1×", ConfigRowWindowSize, {{VK_RIGHT}}, false, 1, {1000, 800}, Japanese},
        {"right twice: 2×", ConfigRowWindowSize, {{VK_RIGHT}, {VK_RIGHT}}, false, 2, {2000, 1600}, Japanese},
        {"right three times: fitted again, 3× not offered", ConfigRowWindowSize,
         {{VK_RIGHT}, {VK_RIGHT}, {VK_RIGHT}}, false, FitDisplayScale, {2000, 1600}, Japanese},
        {"left: the last, 2×", ConfigRowWindowSize, {{VK_LEFT}}, false, 2, {2000, 1600}, Japanese},
        {"left then left: 1×", ConfigRowWindowSize, {{VK_LEFT}, {VK_LEFT}}, false, 1, {1000, 800}, Japanese},
        {"right: English", ConfigRowLanguage, {{VK_RIGHT}}, false, FitDisplayScale, {2000, 1600}, English},
        {"left: English", ConfigRowLanguage, {{VK_LEFT}}, false, FitDisplayScale, {2000, 1600}, English},
        {"twice: Japanese again", ConfigRowLanguage, {{VK_RIGHT}, {VK_LEFT}}, false, FitDisplayScale, {2000, 1600},
         Japanese},
        {"left and right together: nothing", ConfigRowWindowSize, {{VK_LEFT, VK_RIGHT}}, false, FitDisplayScale,
         {2000, 1600}, Japanese},
        {"on a volume row: nothing", ConfigRowMusic, {{VK_RIGHT}}, false, FitDisplayScale, {2000, 1600}, Japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening a new window and setting the language again makes each case start windowed,
        // fitted and in Japanese, whatever the case before left in force.
        Open(3840, 2160, {false, FitDisplayScale});
        UseLanguage(Japanese);
        ConfigScene config;
        config.cursor = c.row;
        // Getting the same scene back after each press shows that the arrows never leave the
        // screen.
        for (const std::vector<int>& pressed : c.presses) ASSERT_EQ(Step(config, pressed), &config);
        EXPECT_EQ(IsFullscreen(window), c.fullscreen);
        EXPECT_EQ(DisplayInForce(), (DisplaySettings{c.fullscreen, c.windowScale}));
        // An empty pair is 0 x 0 and marks a case whose client size is not compared.
        if (c.clientSize.first > 0) {
            EXPECT_EQ(ClientSize(), c.clientSize);
        }
        EXPECT_STREQ(CurrentLanguage(), c.language);
        EXPECT_FALSE(UserFileExists(WindowSettingsName));
        EXPECT_FALSE(UserFileExists(LanguageSettingName));
    }
}

// A screen too small for the frame offers only the fitted window; one that takes 1× offers that too.
TEST_F(ConfigDisplayTest, ASizeThatDoesNotFitIsNotOffered) {
    // The frame is 1000 x 800 at 1×. A height of 768 is too low for that, so right stays on
    // fitted. A height of 1080 takes 800 but not 1600, and 2880 takes 3× at 2400 but not 4× at
    // 3200.
    struct Case {
        int displayWidth, displayHeight;
        std::vector<double> seen;  // the size in force after each press of right
    } cases[] = {
        {1366, 768, {FitDisplayScale, FitDisplayScale}},
        {1920, 1080, {1, FitDisplayScale}},
        {5120, 2880, {1, 2, 3, FitDisplayScale}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.displayWidth) + " x " + std::to_string(c.displayHeight));
        Open(c.displayWidth, c.displayHeight, {false, FitDisplayScale});
        ConfigScene config;
        config.cursor = ConfigRowWindowSize;
        std::vector<double> seen;
        // There is one press for each expected size, and the last expected is fitted again, so the
        // ring is seen to close with no further size in it.
        for (size_t press = 0; press < c.seen.size(); ++press) {
            Step(config, {VK_RIGHT});
            seen.push_back(DisplayInForce().windowScale);
        }
        EXPECT_EQ(seen, c.seen);
    }
}

// The screen opens on a window at 1× that "window.txt" keeps, in Japanese; the player makes it fullscreen at 2×
// in English, and F11 on the screen writes "window.txt" on its own. Every way out but OK puts all of it back.
TEST_F(ConfigDisplayTest, CancelEscapeBackAndTheKeyConfigurationPutBackWhatTheScreenOpenedWith) {
    // Cancel and the key configuration need the cursor on their own row and a confirm. Escape and
    // the pad's Back act from any row, so those cases leave the cursor on the language.
    struct Case {
        const char* name;
        std::vector<int> pressed;
        int padNow;
        int cursor;
        bool toKeyConfiguration;
    } cases[] = {
        {"cancel", {VK_RETURN}, 0, ConfigRowCancel, false},
        {"Escape", {VK_ESCAPE}, 0, ConfigRowLanguage, false},
        {"the pad's Back", {}, GiveUpPadBit, ConfigRowLanguage, false},
        {"the key configuration", {VK_RETURN}, 0, ConfigRowKeyConfig, true},
    };
    constexpr const char* KeptFile = "fullscreen 0\nsize 1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are put back for each case: "window.txt" holding 1× and no language file, so
        // that what is found at the end comes from this case alone.
        folder.WriteFile(UserFile(WindowSettingsName), KeptFile);
        fs::remove(folder.Path() / UserFile(LanguageSettingName));
        Open(3840, 2160, {false, 1});
        UseLanguage(Japanese);
        ConfigScene config;
        config.cursor = ConfigRowWindowSize;
        Step(config, {VK_RIGHT});
        config.cursor = ConfigRowLanguage;
        Step(config, {VK_RIGHT});
        // This writes the file without waiting for OK, as the last ASSERT below confirms. Leaving
        // the screen must therefore restore the file as well as the settings in force.
        ToggleFullscreen();
        // These three checks make sure there is something to put back; without them a case in
        // which nothing had changed would pass.
        ASSERT_EQ(DisplayInForce(), (DisplaySettings{true, 2}));
        ASSERT_STREQ(CurrentLanguage(), English);
        ASSERT_NE(folder.ReadFile(UserFile(WindowSettingsName)), KeptFile);

        config.cursor = c.cursor;
        Scenes* next = Step(config, c.pressed, c.padNow);
        if (c.toKeyConfiguration) {
            EXPECT_NE(dynamic_cast<KeyConScene*>(next), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
        }
        // The scene that follows is a new one and belongs to the caller, while config lives on the
        // stack and must not be deleted if the screen was not left.
        if (next != &config) delete next;
        EXPECT_EQ(DisplayInForce(), (DisplaySettings{false, 1}));
        EXPECT_FALSE(IsFullscreen(window));
        EXPECT_STREQ(CurrentLanguage(), Japanese);
        // Read back as settings and not compared as text: what counts is that the next start finds
        // a window at 1×.
        EXPECT_EQ(ReadDisplaySettings(), (DisplaySettings{false, 1}));
        EXPECT_FALSE(UserFileExists(LanguageSettingName));
    }
}

// OK writes what changed on the screen and leaves the rest as the files hold it: a window opened fullscreen by
// --fullscreen, with "window.txt" saying a window, stays a window in the file when only the language changed.
TEST_F(ConfigDisplayTest, OkKeepsWhatChangedHereInTheFiles) {
    struct Case {
        const char* name;
        const char* fileBefore;
        // What the window opens with can differ from the file, as it does when a command-line
        // option overrides it.
        DisplaySettings opened;
        int row;
        const char* fileAfter;
        const char* languageFile;  // null: none written
    } cases[] = {
        {"the size", "fullscreen 0\nsize fit\n", {false, FitDisplayScale}, ConfigRowWindowSize,
         "fullscreen 0\nsize 1\n", nullptr},
        {"the display", "fullscreen 0\n", {false, FitDisplayScale}, ConfigRowDisplay, "fullscreen 1\nsize fit\n",
         nullptr},
        {"the language, under --fullscreen", "fullscreen 0\n", {true, FitDisplayScale}, ConfigRowLanguage,
         "fullscreen 0\n", "en\n"},
        {"the size, under --scale 1.5", "fullscreen 0\nsize 2\n", {false, 1.5}, ConfigRowWindowSize,
         "fullscreen 0\nsize fit\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile(UserFile(WindowSettingsName), c.fileBefore);
        fs::remove(folder.Path() / UserFile(LanguageSettingName));
        Open(3840, 2160, c.opened);
        UseLanguage(Japanese);
        ConfigScene config;
        config.cursor = c.row;
        // From fitted, right gives 1×. From 1.5, which is not among the sizes offered, it gives
        // fitted, so that file goes from "size 2" to "size fit".
        Step(config, {VK_RIGHT});
        // Taken before OK is pressed, so the checks afterwards compare with what the player last
        // saw.
        const DisplaySettings changed = DisplayInForce();
        const char* language = CurrentLanguage();
        config.cursor = ConfigRowOk;
        Scenes* next = Step(config, {VK_RETURN});
        EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
        delete next;
        EXPECT_EQ(DisplayInForce(), changed) << "what OK keeps stays in force";
        EXPECT_STREQ(CurrentLanguage(), language);
        // A change of display rewrites the file in full, so "fullscreen 0" alone becomes two lines
        // with "size fit" added. A change of language alone leaves the text as it was, still
        // without a size line.
        EXPECT_EQ(folder.ReadFile(UserFile(WindowSettingsName)), c.fileAfter);
        if (c.languageFile != nullptr) {
            EXPECT_EQ(folder.ReadFile(UserFile(LanguageSettingName)), c.languageFile);
        } else {
            EXPECT_FALSE(UserFileExists(LanguageSettingName));
        }
    }
}

TEST_F(ConfigDisplayTest, TheLanguageChangeShowsInTheTextsDrawnTheSameFrame) {
    Open(1920, 1080, {false, FitDisplayScale});
    TextDrawRecorder recorder;
    ConfigScene config;
    config.cursor = ConfigRowLanguage;
    // Clears the shared record first, so the list holds the texts of this one draw. The strings
    // are copied out because the next call clears the record again.
    const auto drawnTexts = [&config] {
        TextDrawRecorder::Drawn().clear();
        config.draw();
        std::vector<std::string> texts;
        for (const DrawnText& drawn : TextDrawRecorder::Drawn()) texts.push_back(drawn.text);
        return texts;
    };
    // Compares whole texts, so "Window" is not satisfied by a longer text that contains it.
    const auto shows = [](const std::vector<std::string>& texts, const char* text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    Step(config, {});
    std::vector<std::string> texts = drawnTexts();
    EXPECT_TRUE(shows(texts, "言語") && shows(texts, "日本語") && shows(texts, "画面に合わせる"));
    // One update and one draw follow the press, with no further update between, so the new
    // language must reach labels and values such as "Fit the screen" within that frame.
    Step(config, {VK_RIGHT});
    texts = drawnTexts();
    for (const char* english : {"Language", "English", "Display", "Window", "Fit the screen", "Cancel"}) {
        EXPECT_TRUE(shows(texts, english)) << english;
    }
    // The old label must be gone, not drawn along with the new one.
    EXPECT_FALSE(shows(texts, "言語"));
    Step(config, {VK_LEFT});
    texts = drawnTexts();
    EXPECT_TRUE(shows(texts, "言語") && shows(texts, "日本語"));
}

}  // namespace
