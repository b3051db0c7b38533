/*
 * Breaks text into lines for a narrow column in two passes and draws them one below another.
 * LinesWithin first breaks at " / ", then breaks again at spaces the parts that are still too
 * wide. DrawLinesWithin prints that result, so measuring and drawing share one layout.
 */
#include "scene_services/text_lines.h"

#include <string_view>

#include "kit/kit.h"

namespace {

bool Fits(int font, const std::string& text, int width) { return FontTextWidth(font, text.c_str()) <= width; }

// Breaks `text` at each `separator` where the line would grow too wide; the separator's spaces are dropped at a
// break, its mark kept at the line's end ("A /", then "S").
std::vector<std::string> BreakAt(int font, const std::string& text, int width, std::string_view separator,
                                 std::string_view keptAtEnd) {
    // Fills greedily: each piece joins the current line while the joined text fits, else it starts
    // the next line. A first piece is taken unmeasured, so a line may exceed `width`. Empty text
    // gives one empty line.
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (line.empty()) {
            line = piece;
        } else if (Fits(font, line + std::string(separator) + piece, width)) {
            line += std::string(separator) + piece;
        } else {
            lines.push_back(line + std::string(keptAtEnd));
            line = piece;
        }
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> LinesWithin(int font, const std::string& text, int width) {
    std::vector<std::string> lines;
    for (const std::string& part : BreakAt(font, text, width, " / ", " /")) {
        // Measured again because a part can be one piece wider than the column, or have outgrown
        // it by the " /" added at the break.
        if (Fits(font, part, width)) {
            lines.push_back(part);
            continue;
        }
        for (const std::string& word : BreakAt(font, part, width, " ", "")) lines.push_back(word);
    }
    return lines;
}

int DrawLinesWithin(int x, int y, int spacing, int colour, int font, const std::string& text, int width) {
    for (const std::string& line : LinesWithin(font, text, width)) {
        FontDrawFormat(x, y, colour, font, "%s", line.c_str());
        y += spacing;
    }
    return y;
}
