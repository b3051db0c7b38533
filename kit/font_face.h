#pragma once
// Inside the kit: one font as the kit draws it, a FreeType face at one pixel size with its rendered glyphs
// kept as a8 masks. Not for the game.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/kit.h"

struct FontStyle {
    bool bold = true;
    bool italic = false;
};

// Where fontconfig says a family lives: a font file and the face's index inside it.
struct FaceLocation {
    std::string file;
    int index = 0;
};

// The kit's default face: IPAGothic (fixed pitch, Japanese glyphs) if it is installed, else fontconfig's best
// fixed-pitch face for Japanese. False only when fontconfig knows no font at all.
bool FindDefaultFace(FaceLocation& location);
// The installed face carrying `family` (or what a generic name such as "monospace" stands for); a name no
// installed face carries gives the default face.
bool FindFace(const char* family, FaceLocation& location);
// Lets fontconfig release what it loaded; the next search loads it again.
void ReleaseFaceSearch();

// Decodes the next code point of UTF-8 text at `position` and moves past it. A malformed or truncated
// sequence gives U+FFFD and moves one byte, so a bad byte never swallows the text after it.
char32_t NextCodePoint(std::string_view text, size_t& position);

class FontFace {
public:
    // Null when FreeType cannot open the face.
    static std::unique_ptr<FontFace> Open(FT_Library library, const FaceLocation& location, int size,
                                          FontStyle style);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Sizes below 1 are refused. Rendered glyphs are dropped when the size changes.
    bool SetSize(int size);

    // UTF-8 text with (x, y) the top-left of its first line; each line is the font's size in pixels high and
    // "\n" starts the next one. Drawn under the clip area and the blend mode. With `inked` given, the inked box of
    // each glyph is added to it and the characters the face has no glyph for are counted into `missing`.
    void Draw(int x, int y, std::string_view text, int colour, std::vector<TxtGlyphBox>* inked = nullptr,
              int* missing = nullptr);
    // How far Draw moves the pen along the text's longest line, in pixels.
    int Width(std::string_view text);

private:
    struct Glyph {
        pixman_image_t* mask = nullptr;  // 0 or 255 per pixel; null for a glyph with no ink, such as a space
        int left = 0;  // from the pen position to the mask's left column
        int top = 0;   // from the baseline up to the mask's top row
        int advance = 0;
        TxtGlyphBox ink{};  // the inked pixels' box inside the mask
        bool missing = false;  // the face has no glyph for the character and drew its own empty box instead
        ~Glyph();
    };

    FontFace(FT_Face face, FontStyle style) : face_(face), style_(style) {}
    const Glyph& GlyphFor(char32_t codePoint);
    std::unique_ptr<Glyph> Render(char32_t codePoint);

    FT_Face face_;
    FontStyle style_;
    int size_ = 0;
    int baseline_ = 0;  // from the top of a line down to its baseline
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs_;
};
