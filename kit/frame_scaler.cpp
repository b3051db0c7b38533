#include "kit/frame_scaler.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where each target column (or row) of a filtered placement samples the source: its two nearest source pixels
// and the second one's weight in 256ths, for the target pixel's centre mapped into the source (the convention
// of pixman's and OpenGL's bilinear filters), the edge pixels blending with themselves rather than with black
// beyond the frame.
struct Taps {
    std::vector<int> first, second;
    std::vector<uint16_t> weight;
    std::vector<uint16_t> byteWeight;  // each weight four times, once for each byte of the target pixel
    int sourceSize = 0, targetSize = 0;
};

void MakeTaps(Taps& taps, int sourceSize, int targetSize) {
    if (taps.sourceSize == sourceSize && taps.targetSize == targetSize) return;
    taps.first.resize(static_cast<size_t>(targetSize));
    taps.second.resize(static_cast<size_t>(targetSize));
    taps.weight.resize(static_cast<size_t>(targetSize));
    taps.byteWeight.resize(static_cast<size_t>(targetSize) * 4);
    for (int at = 0; at < targetSize; ++at) {
        // In 256ths of a source pixel: (at + 0.5) * sourceSize / targetSize - 0.5, rounded.
        const int64_t position =
            ((2 * int64_t{at} + 1) * sourceSize * 256 + targetSize) / (2 * int64_t{targetSize}) - 128;
        const int64_t clamped = std::clamp<int64_t>(position, 0, int64_t{sourceSize - 1} * 256);
        const int first = static_cast<int>(clamped / 256);
        taps.first[static_cast<size_t>(at)] = first;
        taps.second[static_cast<size_t>(at)] = std::min(first + 1, sourceSize - 1);
        taps.weight[static_cast<size_t>(at)] = static_cast<uint16_t>(clamped % 256);
        std::fill_n(taps.byteWeight.begin() + 4 * at, 4, static_cast<uint16_t>(clamped % 256));
    }
    taps.sourceSize = sourceSize;
    taps.targetSize = targetSize;
}

// The columns and rows of the current filtered placement, made again only when it changes.
Taps columnTaps;
Taps rowTaps;

// a + (b - a) * weight / 256 for each byte, rounded: 16 bytes at a time in vectors the compiler maps onto the
// machine's (SSE2, NEON).
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint16_t __attribute__((vector_size(32)));

// The target is written once a frame and not read again by the kit: on x86 its lines go to memory without being
// read into the cache first, which halves the memory traffic of a large target.
void StoreAround(uint8_t* to, Bytes16 bytes) {
#if defined(__SSE2__)
    if ((reinterpret_cast<uintptr_t>(to) & 15) == 0) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), reinterpret_cast<__m128i>(bytes));
        return;
    }
#endif
    std::memcpy(to, &bytes, 16);
}

void BlendBytesOf(const uint8_t* a, const uint8_t* b, unsigned weight, uint8_t* out, size_t count) {
    for (size_t at = 0; at < count; ++at) {
        out[at] = static_cast<uint8_t>((a[at] * (256 - weight) + b[at] * weight + 128) >> 8);
    }
}

void BlendBytes(const uint8_t* a, const uint8_t* b, unsigned weight, uint8_t* out, size_t count) {
    const Words16 keep = Words16{} + static_cast<uint16_t>(256 - weight);
    const Words16 take = Words16{} + static_cast<uint16_t>(weight);
    size_t at = 0;
    for (; at + 16 <= count; at += 16) {
        Bytes16 first;
        Bytes16 second;
        std::memcpy(&first, a + at, 16);
        std::memcpy(&second, b + at, 16);
        const Words16 sum = __builtin_convertvector(first, Words16) * keep +
                            __builtin_convertvector(second, Words16) * take + 128;
        const Bytes16 blended = __builtin_convertvector(sum >> 8, Bytes16);
        StoreAround(out + at, blended);
    }
    BlendBytesOf(a + at, b + at, weight, out + at, count - at);
}

// A source row stretched (or narrowed) to the placement's width along the column taps, four target pixels at a
// time.
void FilterRow(const uint32_t* row, uint32_t* out) {
    const size_t width = columnTaps.first.size();
    const int* first = columnTaps.first.data();
    const int* second = columnTaps.second.data();
    size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const uint32_t left[4] = {row[first[x]], row[first[x + 1]], row[first[x + 2]], row[first[x + 3]]};
        const uint32_t right[4] = {row[second[x]], row[second[x + 1]], row[second[x + 2]], row[second[x + 3]]};
        Bytes16 leftBytes;
        Bytes16 rightBytes;
        Words16 take;
        std::memcpy(&leftBytes, left, 16);
        std::memcpy(&rightBytes, right, 16);
        std::memcpy(&take, columnTaps.byteWeight.data() + 4 * x, 32);
        const Words16 sum = __builtin_convertvector(leftBytes, Words16) * (256 - take) +
                            __builtin_convertvector(rightBytes, Words16) * take + 128;
        const Bytes16 blended = __builtin_convertvector(sum >> 8, Bytes16);
        std::memcpy(out + x, &blended, 16);
    }
    for (; x < width; ++x) {
        const auto* left = reinterpret_cast<const uint8_t*>(row + first[x]);
        const auto* right = reinterpret_cast<const uint8_t*>(row + second[x]);
        BlendBytesOf(left, right, columnTaps.weight[x], reinterpret_cast<uint8_t*>(out + x), 4);
    }
}

// Target rows [firstRow, endRow) of the placement, each blended from two source rows filtered to the target's
// width; a band keeps the last two filtered rows, which the next target rows mostly share.
void FilterBand(const ScaleSource& source, uint32_t* target, int targetPitch, const FramePlacement& at,
                int firstRow, int endRow) {
    thread_local std::vector<uint32_t> filtered[2];
    thread_local int filteredRow[2];
    const size_t width = static_cast<size_t>(at.width);
    for (std::vector<uint32_t>& row : filtered) row.resize(width);
    filteredRow[0] = filteredRow[1] = -1;
    const auto filteredSourceRow = [&](int y) -> const uint32_t* {
        for (int slot = 0; slot < 2; ++slot) {
            if (filteredRow[slot] == y) return filtered[slot].data();
        }
        // The slot of the lower row is the one the next target rows no longer need.
        const int slot = filteredRow[0] < filteredRow[1] ? 0 : 1;
        FilterRow(Row(source.bits, source.pitch, y), filtered[slot].data());
        filteredRow[slot] = y;
        return filtered[slot].data();
    };
    for (int y = firstRow; y < endRow; ++y) {
        const size_t tap = static_cast<size_t>(y);
        const unsigned weight = rowTaps.weight[tap];
        uint32_t* out = Row(target, targetPitch, at.y + y) + at.x;
        const uint32_t* upper = filteredSourceRow(rowTaps.first[tap]);
        if (weight == 0) {
            std::memcpy(out, upper, width * 4);
            continue;
        }
        const uint32_t* lower = filteredSourceRow(rowTaps.second[tap]);
        BlendBytes(reinterpret_cast<const uint8_t*>(upper), reinterpret_cast<const uint8_t*>(lower), weight,
                   reinterpret_cast<uint8_t*>(out), width * 4);
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores are seen before the band counts as done
#endif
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
    MakeTaps(columnTaps, source.width, at.width);
    MakeTaps(rowTaps, source.height, at.height);
    RunOnDrawingThreads([&](int band, int bands) {
        FilterBand(source, target, targetPitch, at, at.height * band / bands, at.height * (band + 1) / bands);
    });
}
