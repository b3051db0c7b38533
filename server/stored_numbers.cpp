/*
 * Reads number lists back with from_chars, stepping over one character of any kind after each
 * number; one too large for 32 bits ends the list.
 */
#include "server/stored_numbers.h"

#include <charconv>

std::vector<uint32_t> NumbersFromText(const std::string& text) {
    std::vector<uint32_t> numbers;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        uint32_t number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc()) break;
        numbers.push_back(number);
        at = next;
        if (at < end) ++at;
    }
    return numbers;
}
