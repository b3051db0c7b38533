/*
 * Checks which language the game starts in when the command line, the setting file and the desktop
 * disagree. Each case sets up the environment and the file first, then runs ParseOptions and hands
 * the language it stored to ChooseLanguage, as InitApp does.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "os/language.h"
#include "scene_services/settings_files.h"
#include "tests/support/os_state.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(LanguageChoiceTest, TheOptionThenThePlayersSettingThenTheDesktop) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        const char* setting;  // "language.txt", null for none
        const char* desktop;  // LANG
        const char* expected;
    };
    // Each source is tried against one ranking below it. The setting appears both with and without
    // a line end ("en\n" and "en").
    const Case cases[] = {
        {"the desktop alone", {}, nullptr, "ja_JP.UTF-8", Japanese},
        {"the setting over the desktop", {}, "en\n", "ja_JP.UTF-8", English},
        {"--lang over the setting", {"--lang", "ja"}, "en", "en_US.UTF-8", Japanese},
        {"--lang=en over a Japanese desktop", {"--lang=en"}, nullptr, "ja_JP.UTF-8", English},
        {"a setting naming no known language is passed over", {}, "fr", "ja_JP.UTF-8", Japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // By the gettext rules these three outrank LANG, so a value left over from the tester's
        // shell could decide a case instead of c.desktop.
        ScopedVariable lcAll("LC_ALL", nullptr);
        ScopedVariable lcMessages("LC_MESSAGES", nullptr);
        ScopedVariable language("LANGUAGE", nullptr);
        ScopedVariable lang("LANG", c.desktop);
        if (c.setting != nullptr) folder.WriteFile(UserFile(LanguageSettingName), c.setting);
        // The first word is the program's own name, so the case's arguments start at index 1.
        std::vector<const char*> argv = {"floeward"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        Options options;
        ASSERT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, stdout, stderr), RunTheGame);
        EXPECT_STREQ(ChooseLanguage(options.language), c.expected);
    }
}

TEST(LanguageChoiceTest, AnUnknownLanguageIsBadUsage) {
    const char* argv[] = {"floeward", "--lang", "fr"};
    Options options;
    // Takes the expected complaint, which would otherwise land in the test's output.
    FILE* err = std::tmpfile();
    EXPECT_EQ(ParseOptions(3, argv, options, stdout, err), ExitBadUsage);
    std::fclose(err);
    // A refused value must not reach the options: "fr" leaves the language empty, as if never
    // given.
    EXPECT_TRUE(options.language.empty());
}

}  // namespace
