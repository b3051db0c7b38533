// Turning draws into recorded commands: the clip area and the blend mode decide at once what each draw covers
// and how it blends, so a command never looks at them again. Fills, outlines, text glyphs through their masks,
// the colour images they are made of, and settling every image a command uses.

#include "kit/graphics.h"
#include "kit/graphics_state.h"

namespace {

// A frame that is never shown or read is drawn once it has this many draws, so that it cannot grow unbounded.
constexpr size_t MaxPendingDraws = 1 << 16;
// Solid colours are kept for reuse up to this many; then the store starts afresh.
constexpr size_t MaxKeptSolids = 64;

uint16_t Channel16(int value) { return static_cast<uint16_t>(value * 257); }

// Pixman takes premultiplied 16-bit colours.
pixman_color_t PremultipliedColour(int colour, int alpha) {
    auto scale = [alpha](int channel) { return Channel16((channel * alpha + 127) / 255); };
    return {scale((colour >> 16) & 0xFF), scale((colour >> 8) & 0xFF), scale(colour & 0xFF), Channel16(alpha)};
}

// One image for each colour, so that a repeated frame repeats its images too.
pixman_image_t* Solid(const pixman_color_t& colour) {
    const uint64_t key = uint64_t{colour.red} << 48 | uint64_t{colour.green} << 32 | uint64_t{colour.blue} << 16 |
                         colour.alpha;
    auto found = graphics->solids.find(key);
    if (found == graphics->solids.end()) {
        if (graphics->solids.size() >= MaxKeptSolids) graphics->solids.clear();
        found = graphics->solids.emplace(key, PixmanImage(pixman_image_create_solid_fill(&colour))).first;
        SettleImage(found->second.get());
    }
    return found->second.get();
}

// The blend mode's alpha as a mask; null while drawing is unblended.
pixman_image_t* BlendMask() {
    return graphics->blendAlpha < OpaqueAlpha ? Solid(pixman_color_t{0, 0, 0, Channel16(graphics->blendAlpha)})
                                              : nullptr;
}

pixman_box32_t PixmanBox(const PixelBox& box) {
    return {static_cast<int32_t>(box.x1), static_cast<int32_t>(box.y1), static_cast<int32_t>(box.x2),
            static_cast<int32_t>(box.y2)};
}

void Record(const DrawCommand& command) {
    graphics->pending.Add(command);
    if (graphics->pending.Commands().size() >= MaxPendingDraws) DrawRecordedFrame();
}

void FillRect(const PixelBox& box, int colour) {
    const PixelBox target = Intersect(box, graphics->clip);
    if (target.Empty()) return;
    DrawCommand command;
    command.op = graphics->blendAlpha < OpaqueAlpha ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    command.colour = PremultipliedColour(colour, graphics->blendAlpha);
    command.target = PixmanBox(target);
    Record(command);
}

}  // namespace

// Pixman works out an image's properties lazily, on its first composite. Doing that at once, on this thread,
// means the drawing threads only ever read an image.
void SettleImage(pixman_image_t* image) {
    if (!graphics || !image) return;
    pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, graphics->scratch.get(), 0, 0, 0, 0, 0, 0, 0, 0);
}

bool DrawsAreInvisible() { return !graphics || graphics->blendAlpha == 0 || graphics->clip.Empty(); }

void RecordComposite(pixman_image_t* source, bool transparent, int64_t sourceX, int64_t sourceY,
                     const PixelBox& target) {
    DrawCommand command;
    command.mask = BlendMask();
    // An opaque draw with blending still needs OVER: SRC through a mask would punch holes in what lies below.
    command.op = transparent || command.mask ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    command.source = source;
    command.target = PixmanBox(target);
    command.sourceX = static_cast<int32_t>(sourceX);
    command.sourceY = static_cast<int32_t>(sourceY);
    Record(command);
}

void PaintThroughMask(pixman_image_t* mask, int x, int y, int colour) {
    if (DrawsAreInvisible() || !mask) return;
    const int width = pixman_image_get_width(mask);
    const int height = pixman_image_get_height(mask);
    const PixelBox target = Intersect(PixelBox{x, y, int64_t{x} + width, int64_t{y} + height}, graphics->clip);
    if (target.Empty()) return;
    DrawCommand command;
    command.op = PIXMAN_OP_OVER;
    command.source = Solid(PremultipliedColour(colour & 0xFFFFFF, graphics->blendAlpha));
    command.mask = mask;
    command.target = PixmanBox(target);
    command.maskX = static_cast<int32_t>(target.x1 - x);
    command.maskY = static_cast<int32_t>(target.y1 - y);
    Record(command);
}

int GfxFillBox(int x1, int y1, int x2, int y2, int colour, int filled) {
    if (!graphics) return -1;
    if (DrawsAreInvisible()) return 0;
    colour &= 0xFFFFFF;
    const PixelBox box{x1, y1, x2, y2};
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

// A clip area reaching past the screen is cut to it; an empty or inverted one lets nothing be drawn.
int GfxSetClipArea(int x1, int y1, int x2, int y2) {
    if (!graphics) return -1;
    graphics->clip = Intersect(PixelBox{x1, y1, x2, y2}, ScreenBox);
    if (graphics->clip.Empty()) graphics->clip = PixelBox{0, 0, 0, 0};
    return 0;
}

int GfxSetBlendMode(int mode, int alpha) {
    if (!graphics || (mode != 0 && mode != 1)) return -1;
    graphics->blendAlpha = mode == 0 ? OpaqueAlpha : std::clamp(alpha, 0, OpaqueAlpha);
    return 0;
}
