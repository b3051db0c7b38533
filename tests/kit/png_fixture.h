#pragma once
// Writes small PNG files for the kit's tests and benchmarks, in any colour type libpng can write.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PngFixture {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> samples;  // packed rows, exactly as the PNG format lays them out
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS for palette pictures
    bool colourKey = false;             // tRNS for grey or RGB pictures: `keyColour` is transparent
    png_color_16 keyColour{};
};

inline bool WritePng(const std::string& path, const PngFixture& fixture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    if (!fixture.paletteAlpha.empty())
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), static_cast<int>(fixture.paletteAlpha.size()), nullptr);
    if (fixture.colourKey) png_set_tRNS(png, info, nullptr, 0, &fixture.keyColour);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(fixture.height);
    for (int y = 0; y < fixture.height; ++y)
        rows[y] = const_cast<png_bytep>(fixture.samples.data() + static_cast<size_t>(y) * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// An 8-bit RGBA picture from 0xAARRGGBB pixels with straight (not premultiplied) colour, rows top to bottom.
inline bool WriteArgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.samples.reserve(argb.size() * 4);
    for (uint32_t pixel : argb) {
        for (int shift : {16, 8, 0, 24}) fixture.samples.push_back(static_cast<uint8_t>(pixel >> shift));
    }
    return WritePng(path, fixture);
}
