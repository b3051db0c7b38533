#pragma once
// Every text of the web page, in both its languages side by side. The server answers both at once, so it keeps
// its own small catalogue in the program rather than the game's gettext one, which is chosen once for the whole
// process and read from installed files.

#include <span>
#include <string_view>

#include "server/web_language.h"

struct WebText {
    const char* key;  // as the templates name it: {{text.key}}
    const char* japanese;
    const char* english;
};

std::span<const WebText> WebTexts();

const char* InLanguage(const WebText& text, PageLanguage language);
// The text under `key`; a key not in the catalogue is a fault in the server: it throws std::logic_error.
const char* WebTextFor(std::string_view key, PageLanguage language);
