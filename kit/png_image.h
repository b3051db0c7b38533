#pragma once
// Inside the kit: PNG files decoded into the pixel layout the drawing code composites from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    int width = 0;
    int height = 0;
    // 0xAARRGGBB per pixel, colour premultiplied by alpha, rows top to bottom without padding.
    std::vector<uint32_t> premultiplied;
    // The file's own colours with the alpha byte forced to 0xFF, for drawing the picture opaque. Empty when
    // every pixel is fully opaque: then `premultiplied` already holds those colours.
    std::vector<uint32_t> straight;
    // Some pixel is not fully opaque. A keeper of many pictures may let `straight` go and decode it again on
    // the rare opaque draw of such a picture.
    bool translucent = false;
};

// Pictures wider or taller than this are refused before any pixel memory is taken.
constexpr int PngMaxSide = 8192;

// Any colour type, bit depth and interlacing. False with a one-line reason when the file cannot be read.
bool DecodePng(const char* path, PngImage& image, std::string& reason);
// The same from the `size` bytes of a whole file in memory; reads nothing beyond them.
bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string& reason);

// Writes a width x height picture of 0x00RRGGBB pixels (the top byte not meaningful), `pitch` bytes a row, to a
// new 8-bit RGB PNG file at `path`. The file is created, never replaced: false with errno EEXIST when `path`
// exists. False with errno telling why when it cannot be written; nothing is left at `path` then.
bool WritePng(const char* path, const uint32_t* pixels, int pitch, int width, int height);
