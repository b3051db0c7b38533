/*
 * Turns PNG data into 32-bit pixels and back through libpng. Decoding runs in two steps, because
 * the pixel memory can only be sized once ReadHeader knows the dimensions; ReadRows then fills it
 * and DecodePng premultiplies the result. The libpng work that may raise an error sits in helpers
 * with their own setjmp, which turn the jump into false, while their callers own the vectors, the
 * file and the libpng structs and release them on either outcome.
 */
#include "kit/png_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t PngSignatureBytes = 8;
constexpr size_t ReasonCapacity = 200;

// libpng reports through these; the text is kept in a fixed buffer because libpng unwinds with longjmp,
// which must not jump over anything with a destructor.
struct PngErrors {
    char reason[ReasonCapacity] = {};
};

// libpng requires that an error handler never returns, so this jumps back to the setjmp of the
// helper now running. A message that is too long is cut to fit the buffer.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(state->reason, sizeof state->reason, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

constexpr size_t ReadChunkBytes = 64 * 1024;
constexpr int WriteCompressionLevel = 3;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The bytes libpng reads from, after the signature.
struct ByteCursor {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadFromBytes(png_structp png, png_bytep out, size_t count) {
    auto* cursor = static_cast<ByteCursor*>(png_get_io_ptr(png));
    // Subtracting cannot wrap, since position starts within size and never passes it, whereas
    // position + count might. With size 100 and position 90, a request for 12 bytes exceeds the 10
    // left, and png_error jumps away before the copy.
    if (count > cursor->size - cursor->position) png_error(png, "file ends early");
    std::memcpy(out, cursor->data + cursor->position, count);
    cursor->position += count;
}

uint32_t Premultiply(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    if (alpha == 0xFF) return argb;
    if (alpha == 0) return 0;
    // Adding 127 rounds to the nearest value: channel 201 at alpha 128 gives (25728 + 127) / 255 =
    // 101, where plain division would give 100.
    auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
    return (alpha << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) |
           scale(argb & 0xFF);
}

// Reads the header and sets libpng up to deliver 8-bit B, G, R, A bytes, which is 0xAARRGGBB in a
// little-endian uint32. Only plain data lives in this frame, so the longjmp of an error is safe.
bool ReadHeader(png_structp png, png_infop info, ByteCursor* bytes, PngErrors& state, int& width, int& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, bytes, ReadFromBytes);
    png_set_sig_bytes(png, PngSignatureBytes);
    // Must precede png_read_info, which checks the header against these limits. They also keep the
    // later casts to int in range.
    png_set_user_limits(png, PngMaxSide, PngMaxSide);
    png_read_info(png, info);

    const int colourType = png_get_color_type(png, info);
    // The transformations from here on bring every colour type to four 8-bit channels. The filler
    // adds an opaque alpha only to pixels that have none by then.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    // Measured after png_read_update_info, so this is the size of the transformed row. A row of 10
    // pixels must take 40 bytes, or libpng would not fill the caller's uint32 rows exactly.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        std::snprintf(state.reason, sizeof state.reason, "unsupported pixel layout");
        return false;
    }
    return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads on to the end of the PNG, so a file cut off after its last pixel row fails too.
    png_read_end(png, info);
    return true;
}

// libpng is handed every row at once; only plain data lives in this frame, for the longjmp of an error.
bool WriteImage(png_structp png, png_infop info, FILE* file, png_bytepp rows, int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Quick rather than small: the frame loop waits for it.
    png_set_compression_level(png, WriteCompressionLevel);
    png_write_info(png, info);
    // A little-endian 0x00RRGGBB is the bytes B, G, R and a filler.
    png_set_bgr(png);
    // Set after the header is written as RGB, so libpng drops every fourth byte instead of storing
    // it.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool WritePng(const char* path, const uint32_t* pixels, int pitch, int width, int height) {
    // "x": created exclusively, so an existing file is never written over.
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "wbx"));
    // Returns before the cleanup below, which would otherwise delete a file that was already
    // there; errno is still fopen's.
    if (!file) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[y] = const_cast<png_bytep>(reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
    }
    PngErrors state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool started = info != nullptr;
    // Cleared so that a nonzero value after the write comes from this attempt.
    errno = 0;
    bool ok = started && WriteImage(png, info, file.get(), rows.data(), width, height);
    png_destroy_write_struct(&png, &info);
    // Saved before fclose can change errno. EIO stands in when libpng failed without a system
    // error, ENOMEM when its structs could not be made.
    const int writeFailure = errno != 0 ? errno : started ? EIO : ENOMEM;
    // A full disk may show only when the last bytes leave the buffer.
    const bool closed = std::fclose(file.release()) == 0;
    if (ok && closed) return true;
    // When the write succeeded but the close failed, errno is the one fclose set. It is put back
    // after remove, which may overwrite it.
    const int failure = ok ? errno : writeFailure;
    std::remove(path);
    errno = failure;
    return false;
}

bool DecodePng(const char* path, PngImage& image, std::string& reason) {
    image = PngImage{};
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[ReadChunkBytes];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file.get())) {
        reason = std::strerror(errno);
        return false;
    }
    return DecodePng(bytes.data(), bytes.size(), image, reason);
}

bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string& reason) {
    image = PngImage{};
    // The size test comes first, so the signature check never reads past a shorter or empty input.
    // Every failure from here on leaves the image empty.
    if (size < PngSignatureBytes || png_sig_cmp(data, 0, PngSignatureBytes) != 0) {
        reason = "not a PNG file";
        return false;
    }
    ByteCursor bytes{data, size, PngSignatureBytes};

    PngErrors state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        reason = "out of memory";
        return false;
    }

    int width = 0;
    int height = 0;
    bool ok = ReadHeader(png, info, &bytes, state, width, height);
    std::vector<uint32_t> pixels;
    std::vector<png_bytep> rows;
    if (ok) {
        pixels.resize(static_cast<size_t>(width) * height);
        rows.resize(height);
        // Row 0 exists because libpng rejects a zero width or height while reading the header.
        for (int y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(&pixels[static_cast<size_t>(y) * width]);
        ok = ReadRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        reason = state.reason[0] ? state.reason : "unreadable PNG data";
        return false;
    }

    bool translucent = false;
    for (uint32_t pixel : pixels) {
        if ((pixel >> 24) != 0xFF) {
            translucent = true;
            break;
        }
    }
    if (translucent) {
        image.straight.resize(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The straight copy is taken before premultiplying, which loses colour precision:
            // 0x80FF0000 is kept as 0xFFFF0000 here and becomes 0x80800000 in pixels.
            image.straight[i] = pixels[i] | 0xFF000000u;
            pixels[i] = Premultiply(pixels[i]);
        }
    }
    image.width = width;
    image.height = height;
    image.premultiplied = std::move(pixels);
    image.translucent = translucent;
    return true;
}
