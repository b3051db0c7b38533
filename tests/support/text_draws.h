#pragma once
// The texts the kit draws, as its observer reports them: for tests that look at where text lands.

#include <string>
#include <vector>

#include "kit/kit.h"

struct DrawnText {
    std::string text;
    std::vector<TxtGlyphBox> boxes;
    int missingGlyphs;
};

// Records every text drawn while it lives.
class TextDrawRecorder {
public:
    TextDrawRecorder() {
        Drawn().clear();
        TxtObserveDraws(Record);
    }
    ~TextDrawRecorder() { TxtObserveDraws(nullptr); }
    TextDrawRecorder(const TextDrawRecorder&) = delete;
    TextDrawRecorder& operator=(const TextDrawRecorder&) = delete;

    static std::vector<DrawnText>& Drawn() {
        static std::vector<DrawnText> drawn;
        return drawn;
    }

private:
    static void Record(const char* text, const TxtGlyphBox* boxes, int boxCount, int missingGlyphs) {
        Drawn().push_back({text, std::vector<TxtGlyphBox>(boxes, boxes + boxCount), missingGlyphs});
    }
};
