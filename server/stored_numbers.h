#pragma once
// Lists of numbers as the stores keep them in one text column ("4546 10236 16278") or pass them as one value (a
// JSON or PostgreSQL array's contents, "12,40").

#include <cstdint>
#include <string>
#include <vector>

template <typename Number>
std::string NumbersText(const std::vector<Number>& numbers, char separator = ' ') {
    std::string text;
    for (const Number number : numbers) {
        if (!text.empty()) text += separator;
        text += std::to_string(number);
    }
    return text;
}

// The numbers of a text NumbersText wrote; a text of anything else gives what it can read up to there.
std::vector<uint32_t> NumbersFromText(const std::string& text);
