#include "kit/frame_scaler.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kit/graphics.h"
#include "kit/kit.h"

namespace {

constexpr uint32_t OpaqueBlack = 0xFF000000;


template <typename Pixel>
Pixel* Row(Pixel* pixels, int pitch, int y) {
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const uint8_t, uint8_t>;
    return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(pixels) + static_cast<size_t>(y) * pitch);
}

void PaintBars(uint32_t* target, int width, int height, int pitch, const FramePlacement& at) {
    for (int y = 0; y < height; ++y) {
        uint32_t* row = Row(target, pitch, y);
        if (y < at.y || y >= at.y + at.height) {
            std::fill(row, row + width, OpaqueBlack);
            continue;
        }
        std::fill(row, row + at.x, OpaqueBlack);
        std::fill(row + at.x + at.width, row + width, OpaqueBlack);
    }
}

// Twice the size, the commonest whole scale on today's displays: both target rows in one pass, each pixel
// pair one 64-bit store, which halves the time of the general copy below.
void CopyDoubled(const uint32_t* from, int width, uint32_t* upper, uint32_t* lower) {
    for (int x = 0; x < width; ++x) {
        const uint64_t pair = uint64_t{from[x]} << 32 | from[x];
        std::memcpy(upper + 2 * x, &pair, sizeof pair);
        std::memcpy(lower + 2 * x, &pair, sizeof pair);
    }
}

// Source rows [firstRow, endRow), each pixel a k x k block.
void CopyBlocks(const ScaleSource& frame, uint32_t* target, int targetPitch, const FramePlacement& at, int firstRow,
                int endRow) {
    const int k = at.wholeScale;
    for (int sourceY = firstRow; sourceY < endRow; ++sourceY) {
        const uint32_t* from = Row(frame.bits, frame.pitch, sourceY);
        uint32_t* to = Row(target, targetPitch, at.y + sourceY * k) + at.x;
        if (k == 2) {
            CopyDoubled(from, frame.width, to, Row(target, targetPitch, at.y + sourceY * k + 1) + at.x);
            continue;
        }
        if (k == 1) {
            std::memcpy(to, from, static_cast<size_t>(frame.width) * 4);
        } else {
            for (int x = 0; x < frame.width; ++x) std::fill(to + x * k, to + (x + 1) * k, from[x]);
        }
        for (int copy = 1; copy < k; ++copy) {
            std::memcpy(Row(target, targetPitch, at.y + sourceY * k + copy) + at.x, to,
                        static_cast<size_t>(at.width) * 4);
        }
    }
}

// Each pixel the average of a 2 x 2 block, rounded; the pixels are kept in `into`.
ScaleSource Halve(const ScaleSource& from, std::vector<uint32_t>& into) {
    ScaleSource halved;
    halved.width = from.width / 2;
    halved.height = from.height / 2;
    halved.pitch = halved.width * 4;
    into.resize(static_cast<size_t>(halved.width) * halved.height);
    for (int y = 0; y < halved.height; ++y) {
        const uint32_t* upper = Row(from.bits, from.pitch, 2 * y);
        const uint32_t* lower = Row(from.bits, from.pitch, 2 * y + 1);
        uint32_t* out = into.data() + static_cast<size_t>(y) * halved.width;
        for (int x = 0; x < halved.width; ++x) {
            uint32_t pixel = 0;
            for (int shift : {0, 8, 16}) {
                const uint32_t sum = (upper[2 * x] >> shift & 0xFF) + (upper[2 * x + 1] >> shift & 0xFF) +
                                     (lower[2 * x] >> shift & 0xFF) + (lower[2 * x + 1] >> shift & 0xFF);
                pixel |= (sum + 2) / 4 << shift;
            }
            out[x] = pixel;
        }
    }
    halved.bits = into.data();
    return halved;
}

// Target rows [firstRow, endRow) of the placement, each sampled between its four nearest source pixels.
// Bilinear sampling takes every source pixel into account only down to half the size; smaller frames are
// halved by averaging first. Each band has its own images, so that threads share nothing pixman might change.
void FilterBand(const ScaleSource& source, uint32_t* target, int targetWidth, int targetHeight, int targetPitch,
                const FramePlacement& at, int firstRow, int endRow) {
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, source.width, source.height,
                                                    const_cast<uint32_t*>(source.bits), source.pitch);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_x8r8g8b8, targetWidth, targetHeight, target, targetPitch);
    if (from && to) {
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(static_cast<double>(source.width) / at.width),
                                    pixman_double_to_fixed(static_cast<double>(source.height) / at.height));
        pixman_image_set_transform(from, &scale);
        pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // The edge rows and columns blend with themselves, not with black beyond the frame.
        pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, firstRow, 0, 0, at.x, at.y + firstRow,
                                 at.width, endRow - firstRow);
    }
    if (from) pixman_image_unref(from);
    if (to) pixman_image_unref(to);
}

// The halved frames of a small placement, kept for the next present.
std::vector<uint32_t> halvedFrames[2];

}  // namespace

ScaleSource ReduceFrame(const ScaleSource& frame, const FramePlacement& at) {
    ScaleSource source = frame;
    for (std::vector<uint32_t>& halved : halvedFrames) {
        if (at.wholeScale > 0 || at.width * 2 > source.width) break;
        source = Halve(source, halved);
    }
    return source;
}

FramePlacement PlaceFrame(int surfaceWidth, int surfaceHeight) {
    if (surfaceWidth <= 0 || surfaceHeight <= 0) return {};
    FramePlacement at;
    if (int64_t{surfaceWidth} * KitScreenHeight <= int64_t{surfaceHeight} * KitScreenWidth) {
        at.width = surfaceWidth;
        at.height = static_cast<int>((int64_t{surfaceWidth} * KitScreenHeight + KitScreenWidth / 2) / KitScreenWidth);
    } else {
        at.height = surfaceHeight;
        at.width =
            static_cast<int>((int64_t{surfaceHeight} * KitScreenWidth + KitScreenHeight / 2) / KitScreenHeight);
    }
    if (at.width == 0 || at.height == 0) return {};
    at.x = (surfaceWidth - at.width) / 2;
    at.y = (surfaceHeight - at.height) / 2;
    if (at.width % KitScreenWidth == 0 && at.height == at.width / KitScreenWidth * KitScreenHeight) {
        at.wholeScale = at.width / KitScreenWidth;
    }
    return at;
}

void ScaleFrame(const uint32_t* frame, int framePitch, uint32_t* target, int targetWidth, int targetHeight,
                int targetPitch, bool bars) {
    const FramePlacement at = PlaceFrame(targetWidth, targetHeight);
    if (bars) PaintBars(target, targetWidth, targetHeight, targetPitch, at);
    if (at.width == 0) return;
    ScaleSource source{frame, KitScreenWidth, KitScreenHeight, framePitch};
    if (at.wholeScale > 0) {
        RunOnDrawingThreads([&](int band, int bands) {
            CopyBlocks(source, target, targetPitch, at, source.height * band / bands,
                       source.height * (band + 1) / bands);
        });
        return;
    }
    source = ReduceFrame(source, at);
    RunOnDrawingThreads([&](int band, int bands) {
        FilterBand(source, target, targetWidth, targetHeight, targetPitch, at, at.height * band / bands,
                   at.height * (band + 1) / bands);
    });
}
