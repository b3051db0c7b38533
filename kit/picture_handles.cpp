// The game's pictures as handles: GfxLoadImage and its kin, a picture copied from the back buffer, and drawing a
// picture whole, in part or stretched.
// A handle holds pixman images over the picture's decoded pixels (shared with the picture cache): premultiplied
// for transparent draws, the file's own colours for opaque ones.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "kit/graphics.h"
#include "kit/graphics_state.h"
#include "kit/handle_table.h"
#include "kit/picture_cache.h"
#include "kit/png_image.h"
#include "os/paths.h"

namespace {

// Pixman's 16.16 fixed point holds distances up to this; a stretched draw larger than it is not drawn.
constexpr int64_t MaxStretchSide = 32767;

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
        SettleImage(picture.opaque.get());
    }
    return picture.opaque.get();
}

Picture* FindPicture(int image) { return graphics ? pictures.Find(image) : nullptr; }

void DrawPart(int x, int y, int sourceX, int sourceY, int width, int height, Picture& picture, bool transparent) {
    // Only the part that exists in the picture is drawn, so that an opaque draw never paints beyond its edges.
    const PixelBox wanted{sourceX, sourceY, int64_t{sourceX} + width, int64_t{sourceY} + height};
    const PixelBox inside = Intersect(wanted, PixelBox{0, 0, picture.pixels->width, picture.pixels->height});
    if (inside.Empty()) return;
    const int64_t shiftX = int64_t{x} - sourceX;
    const int64_t shiftY = int64_t{y} - sourceY;
    const PixelBox shifted{inside.x1 + shiftX, inside.y1 + shiftY, inside.x2 + shiftX, inside.y2 + shiftY};
    const PixelBox target = Intersect(shifted, graphics->clip);
    if (target.Empty()) return;
    pixman_image_t* source = transparent ? picture.withAlpha.get() : OpaqueImage(picture);
    if (!source) return;
    RecordComposite(source, transparent, target.x1 - shiftX, target.y1 - shiftY, target);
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
    SettleImage(image.get());
    view = StretchedView{scaleX, scaleY, std::move(image)};
    return view.image.get();
}

// A handle for decoded pixels; -1 when pixman has no memory for the picture's images.
int AddPicture(const std::string& path, SharedPixels pixels) {
    auto picture = std::make_unique<Picture>();
    picture->path = path;
    picture->pixels = std::move(pixels);
    picture->withAlpha = ImageOverPixels(picture->pixels, PIXMAN_a8r8g8b8, picture->pixels->premultiplied.data());
    if (!picture->withAlpha || (!picture->pixels->translucent && !OpaqueImage(*picture))) return -1;
    SettleImage(picture->withAlpha.get());
    return pictures.Add(std::move(picture));
}

}  // namespace

void ReleasePictures() {
    pictures.Clear();
    ClearPictureCache();
}

int GfxLoadImage(const char* path, int /*flags*/) {
    const char* shown = path ? path : "(null)";
    if (!graphics) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": the kit is not started\n", shown);
        return -1;
    }
    std::string reason;
    PicturePixels decoded = path ? LoadCachedPicture(GameFilePath(path), reason) : nullptr;
    if (!decoded) {
        std::fprintf(stderr, "kit: cannot load picture \"%s\": %s\n", shown, path ? reason.c_str() : "no path");
        return -1;
    }
    const int handle = AddPicture(GameFilePath(path), std::move(decoded));
    if (handle < 0) std::fprintf(stderr, "kit: cannot load picture \"%s\": out of memory\n", shown);
    return handle;
}

int GfxCaptureImage(int x1, int y1, int x2, int y2) {
    const PixelBox area = Intersect(PixelBox{x1, y1, x2, y2}, ScreenBox);
    if (!graphics || area.Empty()) return -1;
    int pitch = 0;
    const uint32_t* backBuffer = BackBufferPixels(pitch);
    auto copy = std::make_shared<PngImage>();
    copy->width = area.Width();
    copy->height = area.Height();
    copy->premultiplied.resize(static_cast<size_t>(copy->width) * copy->height);
    for (int y = 0; y < copy->height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(backBuffer) +
                                                            static_cast<size_t>(area.y1 + y) * pitch);
        for (int x = 0; x < copy->width; ++x) {
            copy->premultiplied[static_cast<size_t>(y) * copy->width + x] = row[area.x1 + x] | 0xFF000000u;
        }
    }
    // No file behind it: an opaque picture never goes back to its file for its colours.
    return AddPicture("", std::move(copy));
}

int GfxPreloadImages(const char* folder) {
    if (!graphics || !folder) return -1;
    PreloadPictures(GameFilePath(folder));
    return 0;
}

int GfxPreloadImage(const char* path) {
    if (!graphics || !path) return -1;
    PreloadPicture(GameFilePath(path));
    return 0;
}

int GfxFreeImage(int image, int /*flags*/) { return graphics && pictures.Remove(image) ? 0 : -1; }

int GfxFreeAllImages(int /*flags*/) {
    if (!graphics) return -1;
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
    if (!DrawsAreInvisible())
        DrawPart(x, y, 0, 0, picture->pixels->width, picture->pixels->height, *picture, transparent != 0);
    return 0;
}

int GfxDrawImagePart(int x, int y, int srcX, int srcY, int w, int h, int image, int transparent, int /*mirror*/) {
    Picture* picture = FindPicture(image);
    if (!picture) return -1;
    if (!DrawsAreInvisible()) DrawPart(x, y, srcX, srcY, w, h, *picture, transparent != 0);
    return 0;
}

// An inverted rectangle (x2 < x1 or y2 < y1) covers no pixels, like any other empty one, so nothing is drawn.
int GfxDrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    Picture* picture = FindPicture(image);
    if (!picture) return -1;
    const PixelBox whole{x1, y1, x2, y2};
    if (DrawsAreInvisible() || whole.Empty() || whole.x2 - whole.x1 > MaxStretchSide ||
        whole.y2 - whole.y1 > MaxStretchSide)
        return 0;
    const PixelBox target = Intersect(whole, graphics->clip);
    if (target.Empty()) return 0;

    pixman_image_t* source =
        StretchedImage(*picture, transparent != 0, ScaleFactor(picture->pixels->width, whole.Width()),
                       ScaleFactor(picture->pixels->height, whole.Height()));
    if (source) RecordComposite(source, transparent != 0, target.x1 - whole.x1, target.y1 - whole.y1, target);
    return 0;
}
