#include "os/language.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "os/paths.h"

#ifndef FLOEWARD_INSTALLED_LOCALE_FROM_BIN
#define FLOEWARD_INSTALLED_LOCALE_FROM_BIN "../share/locale"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* TextDomain = "floeward";
constexpr const char* CatalogueCharset = "UTF-8";
// A locale under which gettext honours LANGUAGE: any but C and POSIX. C.UTF-8 is built into glibc.
constexpr const char* MessagesLocales[] = {"C.UTF-8", "C.utf8"};

std::string namedLocaleFolder;
const char* currentLanguage = Japanese;

bool IsPlainLocale(std::string_view locale) { return locale == "C" || locale == "POSIX" || locale.starts_with("C."); }

bool HoldsCatalogue(const fs::path& folder, const char* language) {
    std::error_code error;
    return fs::is_regular_file(folder / language / "LC_MESSAGES" / (std::string(TextDomain) + ".mo"), error);
}

}  // namespace

const char* KnownLanguage(std::string_view name) {
    if (name == Japanese) return Japanese;
    if (name == English) return English;
    return nullptr;
}

const char* OwnNameOf(const char* language) { return std::string_view(language) == English ? "English" : "日本語"; }

const char* DesktopLanguage() {
    const char* locale = NonEmptyVariable("LC_ALL");
    if (locale == nullptr) locale = NonEmptyVariable("LC_MESSAGES");
    if (locale == nullptr) locale = NonEmptyVariable("LANG");
    std::string_view chosen = locale != nullptr ? locale : "C";
    // As gettext does: LANGUAGE's first entry speaks first, but not over a plain C locale.
    if (const char* list = NonEmptyVariable("LANGUAGE"); list != nullptr && !IsPlainLocale(chosen)) {
        const std::string_view languages = list;
        chosen = languages.substr(0, languages.find(':'));
    }
    return chosen.starts_with(Japanese) ? Japanese : English;
}

std::string LocaleFolder() {
    if (!namedLocaleFolder.empty()) return namedLocaleFolder;
    if (const char* variable = NonEmptyVariable("FLOEWARD_LOCALE_DIR")) return variable;
    const fs::path executableFolder = ExecutableFolder();
    if (executableFolder.empty()) return {};
    const fs::path candidates[] = {executableFolder / "locale",
                                   (executableFolder / FLOEWARD_INSTALLED_LOCALE_FROM_BIN).lexically_normal()};
    for (const fs::path& candidate : candidates) {
        if (HoldsCatalogue(candidate, Japanese) || HoldsCatalogue(candidate, English)) return candidate.string();
    }
    return candidates[1].string();
}

void UseLocaleFolder(const std::string& folder) { namedLocaleFolder = folder; }

bool UseLanguage(const char* language) {
    currentLanguage = language;
    // Only the messages category: numbers and the data files keep the C locale's decimal point.
    bool localeSet = false;
    for (const char* locale : MessagesLocales) {
        if (std::setlocale(LC_MESSAGES, locale) != nullptr) {
            localeSet = true;
            break;
        }
    }
    const std::string folder = LocaleFolder();
    setenv("LANGUAGE", language, 1);
    bindtextdomain(TextDomain, folder.c_str());
    bind_textdomain_codeset(TextDomain, CatalogueCharset);
    // Setting the domain again also drops the texts gettext has looked up in the previous language.
    textdomain(TextDomain);
    if (localeSet && HoldsCatalogue(folder, language)) return true;
    // Japanese needs no catalogue to show: the game's texts are Japanese already.
    if (language == Japanese) return false;
    std::fprintf(stderr, "Floeward: no %s texts (%s); the texts show in Japanese\n", language,
                 localeSet ? (folder + "/" + language + "/LC_MESSAGES/floeward.mo not found").c_str()
                           : "no C.UTF-8 locale");
    return false;
}

const char* CurrentLanguage() { return currentLanguage; }
