/*
 * Finds font files through fontconfig, opens them with FreeType and turns text into glyph masks
 * that are recorded as draws. A search fills a FaceLocation, which FontFace::Open turns into a
 * font with its size already set. Draw and Width both walk the text with NextCodePoint and take
 * glyphs from GlyphFor, which renders a character on first use and keeps it until the size
 * changes. Sharing those glyphs is what makes measured and drawn widths agree.
 */
#include "kit/font_face.h"

#include <fontconfig/fontconfig.h>
#include FT_OUTLINE_H

#include <algorithm>

#include "kit/graphics.h"

namespace {

constexpr const char* DefaultFamily = "IPAGothic";
constexpr const char* GenericFamilies[] = {"monospace", "sans-serif", "sans", "serif"};
constexpr char32_t ReplacementCharacter = 0xFFFD;
// The extra outline width of the kit's bold look, as a fraction of the pixel size: a little heavier than
// regular (weight 600), never so heavy that strokes of small Japanese glyphs run together.
constexpr int BoldDivisor = 24;
// Slant of italic text: tan of about 12 degrees in 16.16 fixed point.
constexpr FT_Fixed ItalicShear = 0x0366A;

struct FcPatternDestroyer {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, FcPatternDestroyer>;

// Both substitutions edit the caller's request in place and must come before the match. Fontconfig
// answers with the nearest font it has, not necessarily the one asked for, so callers check the
// family themselves.
Pattern MatchFont(FcPattern* request) {
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, request, &result));
}

// The file name belongs to the pattern, so it is copied into the location, which can then outlive
// the match. Without an index entry the index stays 0; without a file the location is left
// untouched.
bool LocationOf(FcPattern* match, FaceLocation& location) {
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return false;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    location.file = reinterpret_cast<const char*>(file);
    location.index = index;
    return true;
}

// A face can list several family names, for instance in different languages, so each one is
// compared, ignoring case.
bool CarriesFamily(FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

bool IsGeneric(const char* family) {
    return std::any_of(std::begin(GenericFamilies), std::end(GenericFamilies), [family](const char* generic) {
        return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family),
                                  reinterpret_cast<const FcChar8*>(generic)) == 0;
    });
}

Pattern MatchFamily(const char* family) {
    Pattern request(FcPatternCreate());
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    return MatchFont(request.get());
}

}  // namespace

bool FindDefaultFace(FaceLocation& location) {
    if (!FcInit()) return false;
    Pattern match = MatchFamily(DefaultFamily);
    if (match && CarriesFamily(match.get(), DefaultFamily)) return LocationOf(match.get(), location);

    // This request names no family, only fixed pitch and Japanese, and whatever face comes nearest
    // is accepted.
    Pattern request(FcPatternCreate());
    FcPatternAddInteger(request.get(), FC_SPACING, FC_MONO);
    FcLangSet* japanese = FcLangSetCreate();
    FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(request.get(), FC_LANG, japanese);
    // The pattern holds its own copy of the language set.
    FcLangSetDestroy(japanese);
    match = MatchFont(request.get());
    return LocationOf(match.get(), location);
}

bool FindFace(const char* family, FaceLocation& location) {
    if (!family || !*family || !FcInit()) return FindDefaultFace(location);
    Pattern match = MatchFamily(family);
    // A generic name is exempt from the family check because its match carries the real family's
    // name instead.
    if (match && (CarriesFamily(match.get(), family) || IsGeneric(family))) return LocationOf(match.get(), location);
    return FindDefaultFace(location);
}

void ReleaseFaceSearch() { FcFini(); }

// The position must lie inside the text, as the lead byte is read unchecked. For E3 81 82 the lead
// leaves 3, the next byte makes it 0xC1 and the last gives 0x3042.
char32_t NextCodePoint(std::string_view text, size_t& position) {
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(position);
    int length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++position;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        // Stray continuation bytes land here, as do C0 and C1, which could only encode ASCII
        // overlong, and F5 upwards, which lie beyond Unicode.
        ++position;
        return ReplacementCharacter;
    }
    if (position + length > text.size()) {
        ++position;
        return ReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(position + i);
        // Only the lead is skipped, so the byte that broke the sequence is decoded afresh: E3 41
        // gives U+FFFD, then "A".
        if ((next & 0xC0) != 0x80) {
            ++position;
            return ReplacementCharacter;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates, and values past the
    // end of Unicode, such as F4 90 80 80.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++position;
        return ReplacementCharacter;
    }
    position += length;
    return codePoint;
}

FontFace::Glyph::~Glyph() {
    if (mask) pixman_image_unref(mask);
}

std::unique_ptr<FontFace> FontFace::Open(FT_Library library, const FaceLocation& location, int size,
                                         FontStyle style) {
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, location.file.c_str(), location.index, &face) != 0) return nullptr;
    // From here the font owns the face, so a refused size below also closes it. The library must
    // outlive the font.
    std::unique_ptr<FontFace> font(new FontFace(face, style));
    if (!font->SetSize(size)) return nullptr;
    return font;
}

FontFace::~FontFace() {
    glyphs_.clear();
    FT_Done_Face(face_);
}

bool FontFace::SetSize(int size) {
    if (size < 1) return false;
    if (size == size_) return true;
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) != 0) return false;
    glyphs_.clear();
    size_ = size;
    // The baseline divides the line as the face's ascender and descender divide its height.
    const long ascender = face_->ascender;
    // The descender is normally negative, so subtracting it adds the part below the baseline. With
    // 880 and -120 at size 16, the baseline is (14080 + 500) / 1000 = 14 rows down.
    const long height = face_->ascender - face_->descender;
    baseline_ = height > 0 ? static_cast<int>((ascender * size + height / 2) / height) : size;
    return true;
}

// Never returns null: a failed step returns the glyph as far as it got, without a mask, and
// GlyphFor keeps that result too.
std::unique_ptr<FontFace::Glyph> FontFace::Render(char32_t codePoint) {
    auto glyph = std::make_unique<Glyph>();
    const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    glyph->missing = index == 0;
    // Embedded bitmaps are refused because slanting and thickening need an outline.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return glyph;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (style_.italic) {
            FT_Matrix shear{0x10000, ItalicShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        // Strokes thicken sideways only, as an overstruck bold does, so lines keep their height.
        if (style_.bold) FT_Outline_EmboldenXY(&slot->outline, std::max<FT_Pos>(size_ * 64 / BoldDivisor, 16), 0);
    }
    // The unhinted advance: hinting may nudge single glyphs by a pixel, and a fixed-pitch face must keep
    // every half-width character exactly half the size wide, as layouts count on.
    glyph->advance = static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16);
    // The advance is already set, so a glyph that fails to render still moves the pen.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;

    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    if (width == 0 || rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
    // Pixman owns the mask's memory, so a glyph waiting in the frame outlives its font.
    glyph->mask = pixman_image_create_bits(PIXMAN_a8, width, rows, nullptr, 0);
    if (!glyph->mask) return glyph;
    auto* coverage = reinterpret_cast<uint8_t*>(pixman_image_get_data(glyph->mask));
    const int stride = pixman_image_get_stride(glyph->mask);
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    // The box starts inside out so that the first inked pixel sets all four sides. Right and
    // bottom are exclusive: a lone pixel at (3, 2) gives 3, 2, 4, 3.
    TxtGlyphBox ink{width, rows, 0, 0};
    for (int y = 0; y < rows; ++y) {
        const unsigned char* source = bitmap.buffer + static_cast<size_t>(y) * pitch;
        uint8_t* target = coverage + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
            target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            if (target[x] == 0) continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                   std::max(ink.bottom, y + 1)};
        }
    }
    // A bold space still has a bitmap, of no ink.
    if (ink.right == 0) {
        pixman_image_unref(glyph->mask);
        glyph->mask = nullptr;
        return glyph;
    }
    // The pixels must be final by now, since recorded commands take equal image pointers to mean
    // equal pixels.
    SettleImage(glyph->mask);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->ink = ink;
    return glyph;
}

// The reference survives later insertions, but not a change of size.
const FontFace::Glyph& FontFace::GlyphFor(char32_t codePoint) {
    auto found = glyphs_.find(codePoint);
    if (found == glyphs_.end()) found = glyphs_.emplace(codePoint, Render(codePoint)).first;
    return *found->second;
}

void FontFace::Draw(int x, int y, std::string_view text, int colour, std::vector<TxtGlyphBox>* inked,
                    int* missing) {
    int penX = x;
    int lineTop = y;
    for (size_t position = 0; position < text.size();) {
        const char32_t codePoint = NextCodePoint(text, position);
        if (codePoint == U'\n') {
            penX = x;
            lineTop += size_;
            continue;
        }
        if (codePoint == U'\r') continue;
        const Glyph& glyph = GlyphFor(codePoint);
        const int left = penX + glyph.left;
        // With the line at 100, a baseline of 14 and a glyph top of 12, the mask starts at row
        // 102.
        const int top = lineTop + baseline_ - glyph.top;
        if (glyph.mask) {
            PaintThroughMask(glyph.mask, left, top, colour);
            // The box is added even where the clip area or blend mode hides the glyph.
            if (inked) {
                inked->push_back({left + glyph.ink.left, top + glyph.ink.top, left + glyph.ink.right,
                                  top + glyph.ink.bottom});
            }
        }
        // Adds to the caller's count without resetting it, and works without an inked list.
        if (missing && glyph.missing) ++*missing;
        penX += glyph.advance;
    }
}

// Sums advances, not ink, so the overhang of a slanted or thickened last glyph is not included.
// Empty text gives 0.
int FontFace::Width(std::string_view text) {
    int widest = 0;
    int line = 0;
    for (size_t position = 0; position < text.size();) {
        const char32_t codePoint = NextCodePoint(text, position);
        if (codePoint == U'\n') {
            line = 0;
            continue;
        }
        if (codePoint == U'\r') continue;
        line += GlyphFor(codePoint).advance;
        widest = std::max(widest, line);
    }
    return widest;
}
