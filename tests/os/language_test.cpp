/*
 * Checks how the language of the texts is picked from the locale environment variables, and that
 * switching it changes what Tr returns. The first test runs a table of environments through
 * DesktopLanguage; the other two call UseLanguage and read texts back through Tr. The chosen
 * language and the locale folder are shared by the whole program, so the last test sets both again
 * before it ends.
 */
#include "os/language.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "tests/support/os_state.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(LanguageTest, DesktopLanguageFollowsTheLocaleVariables) {
    struct Case {
        const char* name;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;  // GNU gettext's list
        const char* expected;
    };
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, nullptr, English},
        {"a Japanese LANG", nullptr, nullptr, "ja_JP.UTF-8", nullptr, Japanese},
        {"an English LANG", nullptr, nullptr, "en_GB.UTF-8", nullptr, English},
        {"another language", nullptr, nullptr, "de_DE.UTF-8", nullptr, English},
        {"LC_MESSAGES over LANG", nullptr, "ja_JP.UTF-8", "en_US.UTF-8", nullptr, Japanese},
        {"LC_ALL over both", "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", nullptr, English},
        {"an empty LC_ALL counts as unset", "", nullptr, "ja_JP.eucJP", nullptr, Japanese},
        {"LANGUAGE's first entry speaks first", nullptr, nullptr, "en_US.UTF-8", "ja:en", Japanese},
        {"but not over the C locale", nullptr, nullptr, "C.UTF-8", "ja", English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four variables are set or unset on every row, so nothing from the shell that started
        // the tests can decide a case.
        ScopedVariable lcAll("LC_ALL", c.lcAll);
        ScopedVariable lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedVariable lang("LANG", c.lang);
        ScopedVariable language("LANGUAGE", c.language);
        EXPECT_STREQ(DesktopLanguage(), c.expected);
    }
}

// The catalogues are bound without any Japanese or English locale on the machine, and the language can be
// changed back and forth within one run.
TEST(LanguageTest, TextsFollowTheChosenLanguageUnderTheCLocaleAlone) {
    ScopedVariable lang("LANG", "C.UTF-8");
    for (const char* language : {English, Japanese, English}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(UseLanguage(language));
        // This compares pointers, not characters, which works because the loop runs over the
        // English constant itself.
        const bool english = language == English;
        EXPECT_STREQ(Tr("決定"), english ? "OK" : "決定");
        EXPECT_STREQ(Tr("キーコンフィグ"), english ? "Key configuration" : "キーコンフィグ");
        char button[32];
        // The translated text is the format string, so a translation has to keep the %d.
        std::snprintf(button, sizeof button, Tr("ボタン%d"), 5);
        EXPECT_STREQ(button, english ? "Button 5" : "ボタン5");
        EXPECT_STREQ(CurrentLanguage(), language);
    }
    // Only the messages follow: numbers keep their decimal point whatever the desktop says.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(LanguageTest, WithoutItsCatalogueEnglishSaysSoOnceAndTheTextsStayJapanese) {
    TempFolder folder;
    UseLocaleFolder(folder.Path().string());
    EXPECT_TRUE(PrintsOneLineWith([] { EXPECT_FALSE(UseLanguage(English)); }, {"en", "floeward.mo"}));
    // The Japanese text is its own lookup key, so it is what Tr gives back when there is no
    // translation.
    EXPECT_STREQ(Tr("決定"), "決定");
    UseLocaleFolder("");
    // The same call now succeeds: an earlier failure does not stick.
    EXPECT_TRUE(UseLanguage(English));
    EXPECT_STREQ(Tr("決定"), "OK");
    UseLanguage(Japanese);
}

}  // namespace
