/*
 * Draws text in a default font or in fonts made by the game, which are reached by integer handle.
 * TextStart must succeed first: it opens FreeType and points `text` at the shared state, and while
 * that pointer is null, drawing, measuring and font calls return -1. The formatted calls first
 * write into a buffer on the stack, and both kinds of drawing then end in DrawIn, which also
 * reports to the observer if one is set. TextStop frees the fonts before the library they were
 * opened from.
 */
#include "kit/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "kit/font_face.h"
#include "kit/handle_table.h"
#include "kit/kit.h"

namespace {

constexpr int DefaultFontSize = 16;
constexpr size_t FormatCapacity = 2048;  // bytes of a formatted text, its terminating zero included
// Passed as a size or a thickness, asks FontCreate for its own default.
constexpr int KitDefault = -1;

// Thickness on the kit's 0..9 scale at and above which a font is drawn bold; the default is bold-looking.
constexpr int BoldThickness = 6;

struct TextState {
    FT_Library library = nullptr;
    FaceLocation defaultFace;
    // Also cleared when the face was found but cannot be opened, so the failure is printed once
    // and not at each draw.
    bool haveDefaultFace = false;
    std::unique_ptr<FontFace> defaultFont;
    int defaultSize = DefaultFontSize;
};

TextState* text = nullptr;
HandleTable<FontFace> fonts;
TxtDrawObserver drawObserver = nullptr;

// Opened on first use, so that a kit that never writes text never reads a font file.
FontFace* DefaultFont() {
    if (!text || !text->haveDefaultFace) return nullptr;
    if (!text->defaultFont) {
        text->defaultFont = FontFace::Open(text->library, text->defaultFace, text->defaultSize, FontStyle{});
        if (!text->defaultFont) {
            std::fprintf(stderr, "kit: cannot open the default font \"%s\"\n", text->defaultFace.file.c_str());
            text->haveDefaultFace = false;
        }
    }
    return text->defaultFont.get();
}

// A formatted text cut at the capacity keeps only whole UTF-8 characters.
std::string_view FormatInto(char (&buffer)[FormatCapacity], const char* pattern, va_list values) {
    // vsnprintf returns the length the whole text would have had, so a result of FormatCapacity or
    // more means it was cut. A formatting error gives an empty text.
    const int written = std::vsnprintf(buffer, FormatCapacity, pattern, values);
    if (written < 0) return {};
    size_t length = std::min(static_cast<size_t>(written), FormatCapacity - 1);
    if (static_cast<size_t>(written) >= FormatCapacity) {
        size_t start = length;
        while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xC0) == 0x80) --start;
        // `start - 1` is now the lead byte of the last character. If a three-byte character begins
        // at byte 2045 of a text cut at 2047, only two of its bytes fit, so the length drops to
        // 2045.
        if (start > 0 && static_cast<unsigned char>(buffer[start - 1]) >= 0xC0) {
            const unsigned char lead = static_cast<unsigned char>(buffer[start - 1]);
            const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (length - (start - 1) < needed) length = start - 1;
        }
    }
    // The view points into the caller's buffer, and after a cut no zero stands at its end.
    return std::string_view(buffer, length);
}

int DrawIn(FontFace* font, int x, int y, std::string_view string, int colour) {
    if (!font) return -1;
    if (!drawObserver) {
        font->Draw(x, y, string, colour & 0xFFFFFF);
        return 0;
    }
    std::vector<TxtGlyphBox> inked;
    int missing = 0;
    font->Draw(x, y, string, colour & 0xFFFFFF, &inked, &missing);
    // The copy supplies the terminating zero that the view may lack. It and the boxes last only
    // for this call, so an observer must copy what it wants to keep.
    drawObserver(std::string(string).c_str(), inked.data(), static_cast<int>(inked.size()), missing);
    return 0;
}

}  // namespace

bool TextStart() {
    static TextState state;
    state = TextState{};
    if (FT_Init_FreeType(&state.library) != 0) {
        std::fprintf(stderr, "kit: FreeType cannot start\n");
        return false;
    }
    state.haveDefaultFace = FindDefaultFace(state.defaultFace);
    if (!state.haveDefaultFace) std::fprintf(stderr, "kit: no font found through fontconfig; text is not drawn\n");
    text = &state;
    return true;
}

void TextStop(bool releaseFontSearch) {
    if (!text) return;
    // FT_Done_FreeType destroys what is still open in the library, so both kinds of font have to
    // go before it.
    fonts.Clear();
    text->defaultFont.reset();
    FT_Done_FreeType(text->library);
    text->library = nullptr;
    if (releaseFontSearch) ReleaseFaceSearch();
    text = nullptr;
}

void TxtObserveDraws(TxtDrawObserver observer) { drawObserver = observer; }

int TxtSetSize(int size) {
    if (!text || size < 1) return -1;
    text->defaultSize = size;
    // A font not opened yet takes the size from defaultSize when DefaultFont opens it.
    if (text->defaultFont) text->defaultFont->SetSize(size);
    return 0;
}

// The edge colour has no effect: the default font has no edge.
int TxtDraw(int x, int y, const char* string, int colour, int /*edgeColour*/) {
    if (!string) return -1;
    return DrawIn(DefaultFont(), x, y, string, colour);
}

int TxtDrawFormat(int x, int y, int colour, const char* pattern, ...) {
    if (!pattern) return -1;
    char buffer[FormatCapacity];
    va_list values;
    va_start(values, pattern);
    const std::string_view string = FormatInto(buffer, pattern, values);
    va_end(values);
    return DrawIn(DefaultFont(), x, y, string, colour);
}

// Font type, character set, edge size and handle placement are accepted and ignored: every font is plain,
// 1-bit, without an edge, and takes the next handle.
int FontCreate(const char* face, int size, int thickness, int /*fontType*/, int /*charSet*/, int /*edgeSize*/,
               int italic, int /*handle*/, int /*flags*/) {
    if (!text || fonts.Count() + 1 >= FontLimit) return -1;
    FaceLocation location;
    if (!FindFace(face, location)) return -1;
    FontStyle style;
    // Thickness 5 is plain, while 6 and -1 are bold. Italic needs exactly 1, so -1 stays upright.
    style.bold = thickness == KitDefault || thickness >= BoldThickness;
    style.italic = italic == 1;
    // The default here is always 16; a size set through TxtSetSize does not reach these fonts.
    std::unique_ptr<FontFace> font =
        FontFace::Open(text->library, location, size == KitDefault ? DefaultFontSize : size, style);
    if (!font) {
        std::fprintf(stderr, "kit: cannot create font \"%s\" from \"%s\"\n", face ? face : "", location.file.c_str());
        return -1;
    }
    return fonts.Add(std::move(font));
}

int FontDelete(int font) { return text && fonts.Remove(font) ? 0 : -1; }

int FontDrawFormat(int x, int y, int colour, int font, const char* pattern, ...) {
    FontFace* face = text ? fonts.Find(font) : nullptr;
    if (!face || !pattern) return -1;
    char buffer[FormatCapacity];
    va_list values;
    va_start(values, pattern);
    const std::string_view string = FormatInto(buffer, pattern, values);
    va_end(values);
    return DrawIn(face, x, y, string, colour);
}

int FontTextWidth(int font, const char* string) {
    FontFace* face = text ? fonts.Find(font) : nullptr;
    if (!face || !string) return -1;
    return face->Width(string);
}
