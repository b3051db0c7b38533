#include "kit/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/handle_table.h"
#include "kit/kit.h"
#include "kit/png_image.h"

namespace {

constexpr int OpaqueAlpha = 255;
// Pixman's 16.16 fixed point holds distances up to this; a stretched draw larger than it is not drawn.
constexpr int64_t MaxStretchSide = 32767;

struct Box {
    int64_t x1, y1, x2, y2;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
    int Width() const { return static_cast<int>(x2 - x1); }
    int Height() const { return static_cast<int>(y2 - y1); }
};

Box Intersect(const Box& a, const Box& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

constexpr Box ScreenBox{0, 0, KitScreenWidth, KitScreenHeight};

struct PixmanImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageUnref>;

// A loaded picture: premultiplied pixels for transparent draws, and an opaque view of the file's colours.
struct Picture {
    PngImage pixels;
    PixmanImage withAlpha;
    PixmanImage opaque;
};

HandleTable<Picture> pictures;

struct GraphicsState {
    std::vector<uint32_t> ownPixels;
    uint32_t* pixels = nullptr;  // where the back buffer lives now: ownPixels or a window surface
    int pitch = 0;               // bytes a row
    PixmanImage backBuffer;
    Box clip = ScreenBox;
    int blendAlpha = OpaqueAlpha;
    PixmanImage blendMask;  // solid alpha of the blend mode; null while drawing is unblended
    PixmanImage paintSource;  // solid colour cached for text, premultiplied by the blend alpha
    int paintColour = -1;
    int paintAlpha = -1;
};

std::unique_ptr<GraphicsState> state;

PixmanImage MakeBitsImage(pixman_format_code_t format, int width, int height, uint32_t* pixels) {
    return PixmanImage(pixman_image_create_bits(format, width, height, pixels, width * 4));
}

uint16_t Channel16(int value) { return static_cast<uint16_t>(value * 257); }

// Pixman takes premultiplied 16-bit colours.
pixman_color_t PremultipliedColour(int colour, int alpha) {
    auto scale = [alpha](int channel) { return Channel16((channel * alpha + 127) / 255); };
    return {scale((colour >> 16) & 0xFF), scale((colour >> 8) & 0xFF), scale(colour & 0xFF), Channel16(alpha)};
}

void SetClipRegion(const Box& clip) {
    pixman_region32_t region;
    pixman_region32_init_rect(&region, static_cast<int>(clip.x1), static_cast<int>(clip.y1),
                              static_cast<unsigned>(std::max(0, clip.Width())),
                              static_cast<unsigned>(std::max(0, clip.Height())));
    pixman_image_set_clip_region32(state->backBuffer.get(), &region);
    pixman_region32_fini(&region);
}

Picture* FindPicture(int image) { return state ? pictures.Find(image) : nullptr; }

// Composites the source part that lands on `target` (already inside the clip area), the source's
// (sourceX, sourceY) meeting the target's top-left corner.
void Composite(const Picture& picture, bool transparent, int sourceX, int sourceY, const Box& target) {
    const bool blended = state->blendAlpha < OpaqueAlpha;
    pixman_image_t* source = transparent ? picture.withAlpha.get() : picture.opaque.get();
    // An opaque draw with blending still needs OVER: SRC through a mask would punch holes in what lies below.
    const pixman_op_t op = transparent || blended ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    pixman_image_composite32(op, source, blended ? state->blendMask.get() : nullptr, state->backBuffer.get(),
                             sourceX, sourceY, 0, 0, static_cast<int>(target.x1), static_cast<int>(target.y1),
                             target.Width(), target.Height());
}

void DrawPart(int x, int y, int sourceX, int sourceY, int width, int height, const Picture& picture,
              bool transparent) {
    // Only the part that exists in the picture is drawn, so that an opaque draw never paints beyond its edges.
    const Box wanted{sourceX, sourceY, int64_t{sourceX} + width, int64_t{sourceY} + height};
    const Box inside = Intersect(wanted, Box{0, 0, picture.pixels.width, picture.pixels.height});
    if (inside.Empty()) return;
    const int64_t shiftX = int64_t{x} - sourceX;
    const int64_t shiftY = int64_t{y} - sourceY;
    const Box target =
        Intersect(Box{inside.x1 + shiftX, inside.y1 + shiftY, inside.x2 + shiftX, inside.y2 + shiftY}, state->clip);
    if (target.Empty()) return;
    Composite(picture, transparent, static_cast<int>(target.x1 - shiftX), static_cast<int>(target.y1 - shiftY),
              target);
}

// Rounded rather than truncated, so that a stretch shorter than 256 pixels picks exactly the nearest pixel;
// in longer ones a column on a boundary may take its neighbour.
pixman_fixed_t ScaleFactor(int sourceLength, int targetLength) {
    return static_cast<pixman_fixed_t>(std::llround(double(sourceLength) * pixman_fixed_1 / targetLength));
}

bool Invisible() { return !state || state->blendAlpha == 0 || state->clip.Empty(); }

void FillRect(const Box& box, int colour) {
    const Box target = Intersect(box, state->clip);
    if (target.Empty()) return;
    const bool blended = state->blendAlpha < OpaqueAlpha;
    const pixman_color_t fill = PremultipliedColour(colour, state->blendAlpha);
    const pixman_box32_t pixmanBox{static_cast<int>(target.x1), static_cast<int>(target.y1),
                                   static_cast<int>(target.x2), static_cast<int>(target.y2)};
    pixman_image_fill_boxes(blended ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, state->backBuffer.get(), &fill, 1, &pixmanBox);
}

}  // namespace

bool GraphicsStart() {
    state = std::make_unique<GraphicsState>();
    state->ownPixels.assign(static_cast<size_t>(KitScreenWidth) * KitScreenHeight, 0);
    state->pixels = state->ownPixels.data();
    state->pitch = KitScreenWidth * 4;
    state->backBuffer = MakeBitsImage(PIXMAN_x8r8g8b8, KitScreenWidth, KitScreenHeight, state->pixels);
    if (!state->backBuffer) {
        state.reset();
        return false;
    }
    SetClipRegion(state->clip);
    return true;
}

void PlaceBackBuffer(uint32_t* pixels, int pitch, bool keepDrawing) {
    if (!state) return;
    if (!pixels) {
        pixels = state->ownPixels.data();
        pitch = KitScreenWidth * 4;
    }
    if (pixels == state->pixels && pitch == state->pitch) return;
    PixmanImage moved(pixman_image_create_bits(PIXMAN_x8r8g8b8, KitScreenWidth, KitScreenHeight, pixels, pitch));
    if (!moved) return;
    if (keepDrawing)
        pixman_image_composite32(PIXMAN_OP_SRC, state->backBuffer.get(), nullptr, moved.get(), 0, 0, 0, 0, 0, 0,
                                 KitScreenWidth, KitScreenHeight);
    state->backBuffer = std::move(moved);
    state->pixels = pixels;
    state->pitch = pitch;
    SetClipRegion(state->clip);
}

void GraphicsStop() {
    pictures.Clear();
    state.reset();
}

const uint32_t* BackBufferPixels(int& pitch) {
    pitch = state ? state->pitch : 0;
    return state ? state->pixels : nullptr;
}


void PaintThroughMask(pixman_image_t* mask, int x, int y, int colour) {
    if (Invisible() || !mask) return;
    colour &= 0xFFFFFF;
    if (!state->paintSource || state->paintColour != colour || state->paintAlpha != state->blendAlpha) {
        const pixman_color_t fill = PremultipliedColour(colour, state->blendAlpha);
        state->paintSource.reset(pixman_image_create_solid_fill(&fill));
        state->paintColour = colour;
        state->paintAlpha = state->blendAlpha;
    }
    const int width = pixman_image_get_width(mask);
    const int height = pixman_image_get_height(mask);
    const Box target = Intersect(Box{x, y, int64_t{x} + width, int64_t{y} + height}, state->clip);
    if (target.Empty()) return;
    pixman_image_composite32(PIXMAN_OP_OVER, state->paintSource.get(), mask, state->backBuffer.get(), 0, 0,
                             static_cast<int>(target.x1 - x), static_cast<int>(target.y1 - y),
                             static_cast<int>(target.x1), static_cast<int>(target.y1), target.Width(),
                             target.Height());
}

int GfxLoadImage(const char* path, int /*flags*/) {
    const char* shown = path ? path : "(null)";
    if (!state) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": the kit is not started\n", shown);
        return -1;
    }
    auto picture = std::make_unique<Picture>();
    std::string reason;
    if (!path || !DecodePng(path, picture->pixels, reason)) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": %s\n", shown, path ? reason.c_str() : "no path");
        return -1;
    }
    PngImage& pixels = picture->pixels;
    picture->withAlpha = MakeBitsImage(PIXMAN_a8r8g8b8, pixels.width, pixels.height, pixels.premultiplied.data());
    uint32_t* opaqueBits = pixels.straight.empty() ? pixels.premultiplied.data() : pixels.straight.data();
    picture->opaque = MakeBitsImage(PIXMAN_x8r8g8b8, pixels.width, pixels.height, opaqueBits);
    if (!picture->withAlpha || !picture->opaque) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": out of memory\n", shown);
        return -1;
    }
    for (pixman_image_t* image : {picture->withAlpha.get(), picture->opaque.get()})
        pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    return pictures.Add(std::move(picture));
}

int GfxFreeImage(int image, int /*flags*/) { return state && pictures.Remove(image) ? 0 : -1; }

int GfxFreeAllImages(int /*flags*/) {
    if (!state) return -1;
    pictures.Clear();
    return 0;
}

int GfxGetImageSize(int image, int* width, int* height) {
    const Picture* picture = FindPicture(image);
    if (!picture) return -1;
    if (width) *width = picture->pixels.width;
    if (height) *height = picture->pixels.height;
    return 0;
}

int GfxDrawImage(int x, int y, int image, int transparent) {
    const Picture* picture = FindPicture(image);
    if (!picture) return -1;
    if (!Invisible()) DrawPart(x, y, 0, 0, picture->pixels.width, picture->pixels.height, *picture, transparent != 0);
    return 0;
}

int GfxDrawImagePart(int x, int y, int srcX, int srcY, int w, int h, int image, int transparent, int /*mirror*/) {
    const Picture* picture = FindPicture(image);
    if (!picture) return -1;
    if (!Invisible()) DrawPart(x, y, srcX, srcY, w, h, *picture, transparent != 0);
    return 0;
}

// An inverted rectangle (x2 < x1 or y2 < y1) covers no pixels, like any other empty one, so nothing is drawn.
int GfxDrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    const Picture* picture = FindPicture(image);
    if (!picture) return -1;
    const Box whole{x1, y1, x2, y2};
    if (Invisible() || whole.Empty() || whole.x2 - whole.x1 > MaxStretchSide || whole.y2 - whole.y1 > MaxStretchSide)
        return 0;
    const Box target = Intersect(whole, state->clip);
    if (target.Empty()) return 0;

    pixman_image_t* source = transparent ? picture->withAlpha.get() : picture->opaque.get();
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, ScaleFactor(picture->pixels.width, whole.Width()),
                                ScaleFactor(picture->pixels.height, whole.Height()));
    // Padding keeps the last row and column from sampling beyond the picture through the scale's rounding.
    pixman_image_set_transform(source, &scale);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    Composite(*picture, transparent != 0, static_cast<int>(target.x1 - whole.x1),
              static_cast<int>(target.y1 - whole.y1), target);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
    pixman_image_set_transform(source, nullptr);
    return 0;
}

int GfxFillBox(int x1, int y1, int x2, int y2, int colour, int filled) {
    if (!state) return -1;
    if (Invisible()) return 0;
    colour &= 0xFFFFFF;
    const Box box{x1, y1, x2, y2};
    if (filled || box.Empty()) {
        FillRect(box, colour);
        return 0;
    }
    // The outline's four sides never overlap, so a blended outline has an even tone at its corners.
    FillRect({box.x1, box.y1, box.x2, box.y1 + 1}, colour);
    if (box.y2 - 1 > box.y1) FillRect({box.x1, box.y2 - 1, box.x2, box.y2}, colour);
    FillRect({box.x1, box.y1 + 1, box.x1 + 1, box.y2 - 1}, colour);
    if (box.x2 - 1 > box.x1) FillRect({box.x2 - 1, box.y1 + 1, box.x2, box.y2 - 1}, colour);
    return 0;
}

int GfxColor(int r, int g, int b) { return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF); }

int GfxGetPixel(int x, int y) {
    if (!state || x < 0 || y < 0 || x >= KitScreenWidth || y >= KitScreenHeight) return -1;
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(state->pixels) +
                                                        static_cast<size_t>(y) * state->pitch);
    return static_cast<int>(row[x] & 0xFFFFFF);
}

// A clip area reaching past the screen is cut to it; an empty or inverted one lets nothing be drawn.
int GfxSetClipArea(int x1, int y1, int x2, int y2) {
    if (!state) return -1;
    state->clip = Intersect(Box{x1, y1, x2, y2}, ScreenBox);
    if (state->clip.Empty()) state->clip = Box{0, 0, 0, 0};
    SetClipRegion(state->clip);
    return 0;
}

int GfxSetBlendMode(int mode, int alpha) {
    if (!state || (mode != 0 && mode != 1)) return -1;
    state->blendAlpha = mode == 0 ? OpaqueAlpha : std::clamp(alpha, 0, OpaqueAlpha);
    state->blendMask.reset();
    if (state->blendAlpha < OpaqueAlpha) {
        const pixman_color_t maskColour{0, 0, 0, Channel16(state->blendAlpha)};
        state->blendMask.reset(pixman_image_create_solid_fill(&maskColour));
    }
    return 0;
}
