// Where the back buffer lives: the kit's own memory, or a window surface's that the frame is presented from, and
// reading its pixels (one, or all of them into a PNG file). A move bumps the back buffer's version, so that presenting knows to send it again.

#include <cerrno>

#include "kit/graphics.h"
#include "kit/graphics_state.h"
#include "kit/png_image.h"

void PlaceBackBuffer(uint32_t* pixels, int pitch, bool keepDrawing) {
    if (!graphics) return;
    const bool toOwn = pixels == nullptr;
    if (toOwn && graphics->pixels == graphics->ownPixels.data() && !graphics->ownPixels.empty()) return;
    if (!toOwn && pixels == graphics->pixels && pitch == graphics->pitch) return;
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
        pixman_image_composite32(PIXMAN_OP_SRC, graphics->bandTargets[0].get(), nullptr, moved.get(), 0, 0, 0, 0, 0,
                                 0, KitScreenWidth, KitScreenHeight);
    else
        graphics->shownIntact = false;
    ++graphics->version;
    if (!MakeBandTargets(pixels, pitch)) return;
    // The memory the back buffer leaves goes only here: the drawing above was copied out of it.
    graphics->ownPixels = std::move(own);
}

uint64_t BackBufferVersion() { return graphics ? graphics->version : 0; }

const uint32_t* BackBufferPixels(int& pitch) {
    DrawRecordedFrame();
    pitch = graphics ? graphics->pitch : 0;
    return graphics ? graphics->pixels : nullptr;
}

int GfxGetPixel(int x, int y) {
    if (!graphics || x < 0 || y < 0 || x >= KitScreenWidth || y >= KitScreenHeight) return -1;
    DrawRecordedFrame();
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(graphics->pixels) +
                                                        static_cast<size_t>(y) * graphics->pitch);
    return static_cast<int>(row[x] & 0xFFFFFF);
}

int GfxSaveFrame(const char* path) {
    if (!graphics || !path) {
        errno = EINVAL;
        return -1;
    }
    int pitch = 0;
    const uint32_t* pixels = BackBufferPixels(pitch);
    return WritePng(path, pixels, pitch, KitScreenWidth, KitScreenHeight) ? 0 : -1;
}

const uint32_t* GfxReadBackBuffer(int* pitch) {
    int rowBytes = 0;
    const uint32_t* pixels = BackBufferPixels(rowBytes);
    if (pitch != nullptr) *pitch = rowBytes;
    return pixels;
}
