#include "kit/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/band_workers.h"
#include "kit/draw_list.h"
#include "kit/handle_table.h"
#include "kit/kit.h"
#include "kit/picture_cache.h"
#include "kit/png_image.h"
#include "os/paths.h"

namespace {

constexpr int OpaqueAlpha = 255;
// Pixman's 16.16 fixed point holds distances up to this; a stretched draw larger than it is not drawn.
constexpr int64_t MaxStretchSide = 32767;
// A frame with less work than this (in pixels) is drawn on one thread: handing bands over would cost more.
constexpr int64_t ParallelWork = 200000;
// More threads than this gain little on a 1000 x 800 screen, as memory becomes the limit.
constexpr int MaxDrawingThreads = 4;
// A frame that is never shown or read is drawn once it has this many draws, so that it cannot grow unbounded.
constexpr size_t MaxPendingDraws = 1 << 16;
// Solid colours are kept for reuse up to this many; then the store starts afresh.
constexpr size_t MaxKeptSolids = 64;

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

using SharedPixels = std::shared_ptr<const PngImage>;

// A stretched picture is drawn through its own view carrying the scale, since an image in a frame's list never
// changes. The last view of each kind is kept, so a picture stretched alike frame after frame reuses it.
struct StretchedView {
    pixman_fixed_t scaleX = 0, scaleY = 0;
    PixmanImage image;
};

// A loaded picture: premultiplied pixels for transparent draws, and an opaque view of the file's colours.
struct Picture {
    std::string path;
    SharedPixels pixels;
    // A translucent picture from the cache comes without its file colours; they are decoded again on the
    // first opaque draw (the game draws only fully opaque pictures that way).
    SharedPixels colours;
    PixmanImage withAlpha;
    PixmanImage opaque;  // null until first needed
    StretchedView stretched[2];  // opaque, transparent
};

HandleTable<Picture> pictures;

struct GraphicsState {
    std::vector<uint32_t> ownPixels;
    uint32_t* pixels = nullptr;  // where the back buffer lives now: ownPixels or a window surface
    int pitch = 0;               // bytes a row
    std::vector<PixmanImage> bandTargets;  // the back buffer, one image for each drawing thread
    Box clip = ScreenBox;
    int blendAlpha = OpaqueAlpha;
    std::map<uint64_t, PixmanImage> solids;  // by premultiplied colour
    PixmanImage scratch;  // a 1 x 1 target for settling images

    DrawList pending;  // drawn since the back buffer was last brought up to date
    DrawList shown;    // what the back buffer shows the result of
    bool shownCoversScreen = false;
    bool shownIntact = false;  // the back buffer still holds what `shown` drew
    uint64_t version = 0;
    std::unique_ptr<BandWorkers> helpers;
};

std::unique_ptr<GraphicsState> state;

// Pixman works out an image's properties lazily, on its first composite. Doing that at once, on this thread,
// means the drawing threads only ever read an image.
void Settle(pixman_image_t* image) {
    pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, state->scratch.get(), 0, 0, 0, 0, 0, 0, 0, 0);
}

// The image keeps the picture's pixels alive, so a draw still waiting in the frame outlives GfxFreeImage.
PixmanImage ImageOverPixels(const SharedPixels& pixels, pixman_format_code_t format, const uint32_t* bits) {
    PixmanImage image(pixman_image_create_bits(format, pixels->width, pixels->height, const_cast<uint32_t*>(bits),
                                               pixels->width * 4));
    if (!image) return image;
    pixman_image_set_destroy_function(
        image.get(), [](pixman_image_t*, void* kept) { delete static_cast<SharedPixels*>(kept); },
        new SharedPixels(pixels));
    pixman_image_set_filter(image.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    return image;
}

// The pixels that hold the file's own colours, and where.
const uint32_t* OpaqueBits(Picture& picture, SharedPixels& owner) {
    const PngImage& pixels = *picture.pixels;
    owner = picture.pixels;
    if (!pixels.translucent) return pixels.premultiplied.data();
    if (!pixels.straight.empty()) return pixels.straight.data();
    if (!picture.colours) {
        auto decoded = std::make_shared<PngImage>();
        std::string reason;
        // A file changed or gone since the load keeps the premultiplied colours rather than another picture's.
        const bool same = DecodePng(picture.path.c_str(), *decoded, reason) && decoded->width == pixels.width &&
                          decoded->height == pixels.height && decoded->translucent;
        picture.colours = same ? std::move(decoded) : picture.pixels;
    }
    owner = picture.colours;
    return owner->translucent && !owner->straight.empty() ? owner->straight.data() : owner->premultiplied.data();
}

pixman_image_t* OpaqueImage(Picture& picture) {
    if (!picture.opaque) {
        SharedPixels owner;
        const uint32_t* bits = OpaqueBits(picture, owner);
        picture.opaque = ImageOverPixels(owner, PIXMAN_x8r8g8b8, bits);
        if (picture.opaque) Settle(picture.opaque.get());
    }
    return picture.opaque.get();
}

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
    auto found = state->solids.find(key);
    if (found == state->solids.end()) {
        if (state->solids.size() >= MaxKeptSolids) state->solids.clear();
        found = state->solids.emplace(key, PixmanImage(pixman_image_create_solid_fill(&colour))).first;
        if (found->second) Settle(found->second.get());
    }
    return found->second.get();
}

// The blend mode's alpha as a mask; null while drawing is unblended.
pixman_image_t* BlendMask() {
    return state->blendAlpha < OpaqueAlpha ? Solid(pixman_color_t{0, 0, 0, Channel16(state->blendAlpha)}) : nullptr;
}

pixman_box32_t PixmanBox(const Box& box) {
    return {static_cast<int32_t>(box.x1), static_cast<int32_t>(box.y1), static_cast<int32_t>(box.x2),
            static_cast<int32_t>(box.y2)};
}

Picture* FindPicture(int image) { return state ? pictures.Find(image) : nullptr; }

int DrawingThreads() { return state->helpers ? state->helpers->Helpers() + 1 : 1; }

void DrawBands(const DrawList& list) {
    const int threads = DrawingThreads();
    if (threads == 1 || list.Work() < ParallelWork) {
        list.Draw(state->bandTargets[0].get(), 0, KitScreenHeight);
        return;
    }
    const std::vector<int> rows = list.BalancedBands(threads, KitScreenHeight);
    state->helpers->Run(threads, [&](int band) {
        list.Draw(state->bandTargets[static_cast<size_t>(band)].get(), rows[static_cast<size_t>(band)],
                  rows[static_cast<size_t>(band) + 1]);
    });
}

void Record(const DrawCommand& command) {
    state->pending.Add(command);
    if (state->pending.Commands().size() >= MaxPendingDraws) DrawRecordedFrame();
}

// Records the source part that lands on `target` (already inside the clip area), the source's
// (sourceX, sourceY) meeting the target's top-left corner.
void Composite(pixman_image_t* source, bool transparent, int64_t sourceX, int64_t sourceY, const Box& target) {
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

void DrawPart(int x, int y, int sourceX, int sourceY, int width, int height, Picture& picture, bool transparent) {
    // Only the part that exists in the picture is drawn, so that an opaque draw never paints beyond its edges.
    const Box wanted{sourceX, sourceY, int64_t{sourceX} + width, int64_t{sourceY} + height};
    const Box inside = Intersect(wanted, Box{0, 0, picture.pixels->width, picture.pixels->height});
    if (inside.Empty()) return;
    const int64_t shiftX = int64_t{x} - sourceX;
    const int64_t shiftY = int64_t{y} - sourceY;
    const Box target =
        Intersect(Box{inside.x1 + shiftX, inside.y1 + shiftY, inside.x2 + shiftX, inside.y2 + shiftY}, state->clip);
    if (target.Empty()) return;
    pixman_image_t* source = transparent ? picture.withAlpha.get() : OpaqueImage(picture);
    if (!source) return;
    Composite(source, transparent, target.x1 - shiftX,
              target.y1 - shiftY, target);
}

// Rounded rather than truncated, so that a stretch shorter than 256 pixels picks exactly the nearest pixel;
// in longer ones a column on a boundary may take its neighbour.
pixman_fixed_t ScaleFactor(int sourceLength, int targetLength) {
    return static_cast<pixman_fixed_t>(std::llround(double(sourceLength) * pixman_fixed_1 / targetLength));
}

pixman_image_t* StretchedImage(Picture& picture, bool transparent, pixman_fixed_t scaleX, pixman_fixed_t scaleY) {
    StretchedView& view = picture.stretched[transparent ? 1 : 0];
    if (view.image && view.scaleX == scaleX && view.scaleY == scaleY) return view.image.get();
    SharedPixels owner = picture.pixels;
    const uint32_t* bits = transparent ? picture.pixels->premultiplied.data() : OpaqueBits(picture, owner);
    PixmanImage image = ImageOverPixels(owner, transparent ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, bits);
    if (!image) return nullptr;
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, scaleX, scaleY);
    pixman_image_set_transform(image.get(), &scale);
    // Padding keeps the last row and column from sampling beyond the picture through the scale's rounding.
    pixman_image_set_repeat(image.get(), PIXMAN_REPEAT_PAD);
    Settle(image.get());
    view = StretchedView{scaleX, scaleY, std::move(image)};
    return view.image.get();
}

bool Invisible() { return !state || state->blendAlpha == 0 || state->clip.Empty(); }

void FillRect(const Box& box, int colour) {
    const Box target = Intersect(box, state->clip);
    if (target.Empty()) return;
    DrawCommand command;
    command.op = state->blendAlpha < OpaqueAlpha ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    command.colour = PremultipliedColour(colour, state->blendAlpha);
    command.target = PixmanBox(target);
    Record(command);
}

// Every drawing thread writes through its own image of the back buffer.
bool MakeBandTargets(uint32_t* pixels, int pitch) {
    std::vector<PixmanImage> targets;
    const int threads = DrawingThreads();
    for (int band = 0; band < threads; ++band) {
        targets.emplace_back(
            pixman_image_create_bits(PIXMAN_x8r8g8b8, KitScreenWidth, KitScreenHeight, pixels, pitch));
        if (!targets.back()) return false;
    }
    state->bandTargets = std::move(targets);
    state->pixels = pixels;
    state->pitch = pitch;
    return true;
}

// Helper threads for all but the first band, and an image of the back buffer for each thread.
bool UseDrawingThreads(int threads) {
    threads = std::clamp(threads, 1, MaxDrawingThreads);
    state->helpers.reset();
    if (threads > 1) state->helpers = std::make_unique<BandWorkers>(threads - 1);
    return MakeBandTargets(state->pixels, state->pitch);
}

}  // namespace

bool GraphicsStart() {
    state = std::make_unique<GraphicsState>();
    state->ownPixels.assign(static_cast<size_t>(KitScreenWidth) * KitScreenHeight, 0);
    state->pixels = state->ownPixels.data();
    state->pitch = KitScreenWidth * 4;
    state->scratch.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, nullptr, 0));
    // One thread for each core; an unknown count gives one.
    if (!state->scratch || !UseDrawingThreads(static_cast<int>(std::thread::hardware_concurrency()))) {
        state.reset();
        return false;
    }
    return true;
}

void SetDrawingThreads(int threads) {
    if (!state) return;
    DrawRecordedFrame();
    UseDrawingThreads(threads);
}

void DrawRecordedFrame() {
    if (!state || state->pending.Empty()) return;
    state->pending.DropHidden();
    if (state->shownIntact && state->shownCoversScreen && state->pending.SameAs(state->shown)) {
        state->pending.Clear();
        return;
    }
    DrawBands(state->pending);
    ++state->version;
    state->shown.Swap(state->pending);
    state->pending.Clear();
    state->shownCoversScreen = state->shown.CoversScreen(KitScreenWidth, KitScreenHeight);
    state->shownIntact = true;
}

int GfxDropFrame() {
    if (!state) return -1;
    state->pending.Clear();
    return 0;
}

void RunOnDrawingThreads(const std::function<void(int, int)>& work) {
    const int threads = state ? DrawingThreads() : 1;
    if (threads == 1) {
        work(0, 1);
        return;
    }
    state->helpers->Run(threads, [&](int band) { work(band, threads); });
}

void PlaceBackBuffer(uint32_t* pixels, int pitch, bool keepDrawing) {
    if (!state) return;
    const bool toOwn = pixels == nullptr;
    if (toOwn && state->pixels == state->ownPixels.data() && !state->ownPixels.empty()) return;
    if (!toOwn && pixels == state->pixels && pitch == state->pitch) return;
    if (keepDrawing) DrawRecordedFrame();
    // The kit's own memory is there only while the back buffer lives in it: in a window it would be a whole
    // screen's worth of memory never looked at.
    std::vector<uint32_t> own;
    if (toOwn) {
        own.assign(static_cast<size_t>(KitScreenWidth) * KitScreenHeight, 0);
        pixels = own.data();
        pitch = KitScreenWidth * 4;
    }
    PixmanImage moved(pixman_image_create_bits(PIXMAN_x8r8g8b8, KitScreenWidth, KitScreenHeight, pixels, pitch));
    if (!moved) return;
    if (keepDrawing)
        pixman_image_composite32(PIXMAN_OP_SRC, state->bandTargets[0].get(), nullptr, moved.get(), 0, 0, 0, 0, 0, 0,
                                 KitScreenWidth, KitScreenHeight);
    else
        state->shownIntact = false;
    ++state->version;
    if (!MakeBandTargets(pixels, pitch)) return;
    // The old memory goes only now: the drawing above was copied out of it.
    state->ownPixels = std::move(own);
}

uint64_t BackBufferVersion() { return state ? state->version : 0; }

void GraphicsStop() {
    pictures.Clear();
    ClearPictureCache();
    state.reset();
}

const uint32_t* BackBufferPixels(int& pitch) {
    DrawRecordedFrame();
    pitch = state ? state->pitch : 0;
    return state ? state->pixels : nullptr;
}

void PaintThroughMask(pixman_image_t* mask, int x, int y, int colour) {
    if (Invisible() || !mask) return;
    const int width = pixman_image_get_width(mask);
    const int height = pixman_image_get_height(mask);
    const Box target = Intersect(Box{x, y, int64_t{x} + width, int64_t{y} + height}, state->clip);
    if (target.Empty()) return;
    DrawCommand command;
    command.op = PIXMAN_OP_OVER;
    command.source = Solid(PremultipliedColour(colour & 0xFFFFFF, state->blendAlpha));
    command.mask = mask;
    command.target = PixmanBox(target);
    command.maskX = static_cast<int32_t>(target.x1 - x);
    command.maskY = static_cast<int32_t>(target.y1 - y);
    Record(command);
}

void SettleImage(pixman_image_t* image) {
    if (state && image) Settle(image);
}

int GfxLoadImage(const char* path, int /*flags*/) {
    const char* shown = path ? path : "(null)";
    if (!state) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": the kit is not started\n", shown);
        return -1;
    }
    std::string reason;
    PicturePixels decoded = path ? LoadCachedPicture(GameFilePath(path), reason) : nullptr;
    if (!decoded) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": %s\n", shown, path ? reason.c_str() : "no path");
        return -1;
    }
    auto picture = std::make_unique<Picture>();
    picture->path = GameFilePath(path);
    picture->pixels = std::move(decoded);
    picture->withAlpha = ImageOverPixels(picture->pixels, PIXMAN_a8r8g8b8, picture->pixels->premultiplied.data());
    if (!picture->withAlpha || (!picture->pixels->translucent && !OpaqueImage(*picture))) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": out of memory\n", shown);
        return -1;
    }
    Settle(picture->withAlpha.get());
    return pictures.Add(std::move(picture));
}

int GfxPreloadImages(const char* folder) {
    if (!state || !folder) return -1;
    PreloadPictures(GameFilePath(folder));
    return 0;
}

int GfxPreloadImage(const char* path) {
    if (!state || !path) return -1;
    PreloadPicture(GameFilePath(path));
    return 0;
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
    if (width) *width = picture->pixels->width;
    if (height) *height = picture->pixels->height;
    return 0;
}

int GfxDrawImage(int x, int y, int image, int transparent) {
    Picture* picture = FindPicture(image);
    if (!picture) return -1;
    if (!Invisible()) DrawPart(x, y, 0, 0, picture->pixels->width, picture->pixels->height, *picture, transparent != 0);
    return 0;
}

int GfxDrawImagePart(int x, int y, int srcX, int srcY, int w, int h, int image, int transparent, int /*mirror*/) {
    Picture* picture = FindPicture(image);
    if (!picture) return -1;
    if (!Invisible()) DrawPart(x, y, srcX, srcY, w, h, *picture, transparent != 0);
    return 0;
}

// An inverted rectangle (x2 < x1 or y2 < y1) covers no pixels, like any other empty one, so nothing is drawn.
int GfxDrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    Picture* picture = FindPicture(image);
    if (!picture) return -1;
    const Box whole{x1, y1, x2, y2};
    if (Invisible() || whole.Empty() || whole.x2 - whole.x1 > MaxStretchSide || whole.y2 - whole.y1 > MaxStretchSide)
        return 0;
    const Box target = Intersect(whole, state->clip);
    if (target.Empty()) return 0;

    pixman_image_t* source =
        StretchedImage(*picture, transparent != 0, ScaleFactor(picture->pixels->width, whole.Width()),
                       ScaleFactor(picture->pixels->height, whole.Height()));
    if (source) Composite(source, transparent != 0, target.x1 - whole.x1, target.y1 - whole.y1, target);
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
    DrawRecordedFrame();
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(state->pixels) +
                                                        static_cast<size_t>(y) * state->pitch);
    return static_cast<int>(row[x] & 0xFFFFFF);
}

// A clip area reaching past the screen is cut to it; an empty or inverted one lets nothing be drawn.
int GfxSetClipArea(int x1, int y1, int x2, int y2) {
    if (!state) return -1;
    state->clip = Intersect(Box{x1, y1, x2, y2}, ScreenBox);
    if (state->clip.Empty()) state->clip = Box{0, 0, 0, 0};
    return 0;
}

int GfxSetBlendMode(int mode, int alpha) {
    if (!state || (mode != 0 && mode != 1)) return -1;
    state->blendAlpha = mode == 0 ? OpaqueAlpha : std::clamp(alpha, 0, OpaqueAlpha);
    return 0;
}
