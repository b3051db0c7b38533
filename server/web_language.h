#pragma once
// The web page's language, taken from the browser's Accept-Language header: Japanese, the game's own, when the
// browser prefers it to English, English otherwise.

#include <string_view>

enum class PageLanguage { English, Japanese };

// Weighs each entry by its q-value (1 when none; 0, or a q that is not a number from 0 to 1, refuses it) and
// takes the language of the heaviest entry that names ja or en (any region: "ja-JP"), the earlier of two equal
// ones; "*" stands for English. An empty or unreadable header, or one naming neither, gives English.
PageLanguage ChoosePageLanguage(std::string_view acceptLanguage);

// "ja" or "en", as <html lang> and Content-Language say it.
const char* LanguageTag(PageLanguage language);
