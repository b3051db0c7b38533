#pragma once
// The language of every text the game shows. The game's texts stand in Japanese in its code;
// they are the keys of the message catalogues (po/*.po, built to <lang>/LC_MESSAGES/floeward.mo), so a text
// the catalogue lacks still shows in Japanese rather than not at all.
//
// The choice does not rest on the system's locales: a fresh Debian has only C.UTF-8, and a Japanese player
// there must still read Japanese. The game reads the locale variables itself and binds its catalogue through
// gettext's LANGUAGE under the C.UTF-8 locale, which every glibc since 2.35 carries built in.

#include <libintl.h>

#include <string>
#include <string_view>

constexpr const char* Japanese = "ja";
constexpr const char* English = "en";

// A text of the game in the player's language.
inline const char* Tr(const char* text) __attribute__((format_arg(1)));
inline const char* Tr(const char* text) { return gettext(text); }
// Marks a text kept in a table for translation where it is shown (through Tr); gives it unchanged.
constexpr const char* TrLater(const char* text) { return text; }

// Japanese or English for a language the player names ("ja", "en"); null for any other.
const char* KnownLanguage(std::string_view name);
// The languages the player can choose, and each one's name in itself ("日本語", "English"): a player who cannot
// read the language shown still finds their own.
constexpr const char* Languages[] = {Japanese, English};
const char* OwnNameOf(const char* language);
// The desktop's language: the first set of LC_ALL, LC_MESSAGES and LANG (with GNU gettext's LANGUAGE list
// ahead of them unless that locale is C or POSIX) decides; Japanese when it names a Japanese locale, English
// otherwise.
const char* DesktopLanguage();

// The folder holding <lang>/LC_MESSAGES/floeward.mo: the one named by UseLocaleFolder, else
// $FLOEWARD_LOCALE_DIR, else "locale" beside the executable (a build folder), else the install's share/locale
// seen from the executable's bin/.
std::string LocaleFolder();
// Makes `folder` the catalogues' folder; "" looks for it again. For tests and tools.
void UseLocaleFolder(const std::string& folder);

// Every later Tr answers in `language` (Japanese or English). false, with one line on stderr, when its
// catalogue cannot be found: the texts then show as the game writes them.
bool UseLanguage(const char* language);
// The language of the last UseLanguage; Japanese before any.
const char* CurrentLanguage();
