// The page's language from the browser's Accept-Language header.

#include <gtest/gtest.h>

#include "server/web_language.h"

namespace {

// Feeds ChoosePageLanguage a table of headers, each row on its own, and expects English unless
// Japanese is asked for and comes out ahead. Equal weights go to the language named first:
// "ja;q=0.5, en;q=0.5" gives ja, the reverse en. A * counts towards English, so "ja;q=0.7,
// *;q=0.8" gives en. A q of 2, -1, x or nothing drops the entry.
TEST(ChoosePageLanguage, TakesJapaneseOnlyWhenTheBrowserPrefersItToEnglish) {
    constexpr PageLanguage ja = PageLanguage::Japanese;
    constexpr PageLanguage en = PageLanguage::English;
    struct Case {
        const char* header;
        PageLanguage expected;
    };
    const Case cases[] = {
        {"", en},
        {"ja", ja},
        {"en", en},
        {"ja-JP", ja},
        {"JA-jp", ja},
        {"en-US,en;q=0.9", en},
        {"ja,en-US;q=0.9,en;q=0.8", ja},
        {"en-GB,ja;q=0.9", en},
        {"en;q=0.5, ja;q=0.8", ja},
        {"en;q=0.8 , ja ; q=0.5", en},
        {"fr-FR,fr;q=0.9,ja;q=0.5", ja},
        {"fr-FR,fr;q=0.9,en;q=0.6,ja;q=0.5", en},
        {"de", en},
        {"*", en},
        {"*;q=0.9, ja", ja},
        {"ja;q=0.7, *;q=0.8", en},
        {"ja;q=0", en},
        {"ja;q=0.5, en;q=0.5", ja},
        {"en;q=0.5, ja;q=0.5", en},
        // Chromium's own header from --accept-lang=ja,en;q=0.5: the first q counts.
        {"ja,en;q=0.5;q=0.9", ja},
        {"ja;q=2", en},
        {"ja;q=-1", en},
        {"ja;q=x", en},
        {"ja;q=", en},
        {"jap", en},
        {"japanese", en},
        {",,;,", en},
        {"ja;level=1;q=0.9, en;q=0.1", ja},
    };
    for (const Case& c : cases) {
        // The header is printed in quotes to tell the failing row, and the remaining rows still
        // run.
        EXPECT_EQ(ChoosePageLanguage(c.header), c.expected) << '"' << c.header << '"';
    }
}

}  // namespace
