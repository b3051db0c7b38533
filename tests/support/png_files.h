#pragma once
// PNG files written by tests and benchmarks, encoded by libpng in any colour type it can write, so that the
// kit decodes them like any picture of the game and a test can tell what a draw put on the screen.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace fixtures {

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

inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline void NoPngFlush(png_structp) {}

// The file's bytes; empty when libpng refuses the fixture.
inline std::string EncodePng(const PngFixture& fixture) {
    std::string bytes;
    std::vector<png_bytep> rows(fixture.height);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        bytes.clear();
        return bytes;
    }
    png_set_write_fn(png, &bytes, AppendPngBytes, NoPngFlush);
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
    for (int y = 0; y < fixture.height; ++y)
        rows[y] = const_cast<png_bytep>(fixture.samples.data() + static_cast<size_t>(y) * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    if (bytes.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

inline bool WritePng(const std::string& path, const PngFixture& fixture) {
    return WriteBytes(path, EncodePng(fixture));
}

// An 8-bit RGBA picture, rows top to bottom; colour(x, y) gives 0xAARRGGBB with straight (not premultiplied)
// colour.
inline std::string ArgbPng(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.samples.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = colour(x, y);
            for (int shift : {16, 8, 0, 24}) fixture.samples.push_back(static_cast<uint8_t>(pixel >> shift));
        }
    }
    return EncodePng(fixture);
}

inline bool WriteArgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
    return WriteBytes(path, ArgbPng(width, height, [&argb, width](int x, int y) {
                          return argb[static_cast<size_t>(y) * width + x];
                      }));
}

// As ArgbPng, with colour(x, y) giving 0xRRGGBBAA.
inline std::string MakePng(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    return ArgbPng(width, height, [&colour](int x, int y) {
        const uint32_t rgba = colour(x, y);
        return (rgba << 24) | (rgba >> 8);
    });
}

inline std::string SolidPng(int width, int height, uint32_t rgba) {
    return MakePng(width, height, [rgba](int, int) { return rgba; });
}

// The kit's colour of an opaque 0xRRGGBBAA pixel of such a picture once it is drawn.
inline int Rgb(uint32_t rgba) { return static_cast<int>(rgba >> 8); }

}  // namespace fixtures
