/*
 * Picks the page's language in one pass over the header. Each comma-separated entry is split at
 * its first semicolon into a tag, which Named maps to a language, and parameters, from which
 * Weight reads the q-value. An entry that lacks either result is passed over, so one bad entry
 * does not spoil the others. The helpers work on views into the caller's text and copy none of it.
 */
#include "server/web_language.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace {

std::string_view Trimmed(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for a negative char, which a header byte
        // above 127 can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The entry's q-value from its parameters (";q=0.8"); the first q counts. nullopt for one that is not a number
// from 0 to 1.
std::optional<double> Weight(std::string_view parameters) {
    while (!parameters.empty()) {
        const size_t end = parameters.find(';');
        const std::string_view parameter = Trimmed(parameters.substr(0, end));
        parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
        if (parameter.size() < 2 || !SameLetters(parameter.substr(0, 2), "q=")) continue;
        const std::string_view number = parameter.substr(2);
        double weight = 0;
        const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), weight);
        // The stop test refuses trailing characters, as in "0.8x". The range is written negated so
        // that NaN, which from_chars can read, is refused too.
        if (error != std::errc() || stop != number.data() + number.size() || !(weight >= 0 && weight <= 1)) {
            return std::nullopt;
        }
        return weight;
    }
    return 1.0;
}

// The language an entry's tag ("ja", "JA-jp", "en-GB", "*") names, of the two the page is written in.
std::optional<PageLanguage> Named(std::string_view tag) {
    if (tag == "*") return PageLanguage::English;
    // Without a hyphen, find gives npos and substr keeps the whole tag.
    const std::string_view primary = tag.substr(0, tag.find('-'));
    if (SameLetters(primary, "ja")) return PageLanguage::Japanese;
    if (SameLetters(primary, "en")) return PageLanguage::English;
    return std::nullopt;
}

}  // namespace

PageLanguage ChoosePageLanguage(std::string_view acceptLanguage) {
    PageLanguage chosen = PageLanguage::English;
    double chosenWeight = 0;
    while (!acceptLanguage.empty()) {
        const size_t end = acceptLanguage.find(',');
        const std::string_view entry = acceptLanguage.substr(0, end);
        acceptLanguage = end == std::string_view::npos ? std::string_view() : acceptLanguage.substr(end + 1);
        const size_t semicolon = entry.find(';');
        const auto language = Named(Trimmed(entry.substr(0, semicolon)));
        const auto weight =
            semicolon == std::string_view::npos ? std::optional<double>(1.0) : Weight(entry.substr(semicolon + 1));
        // Strictly greater, so "ja;q=0.8,en;q=0.8" stays Japanese, and a weight of 0 never beats
        // the starting 0.
        if (language && weight && *weight > chosenWeight) {
            chosen = *language;
            chosenWeight = *weight;
        }
    }
    return chosen;
}

const char* LanguageTag(PageLanguage language) { return language == PageLanguage::Japanese ? "ja" : "en"; }
