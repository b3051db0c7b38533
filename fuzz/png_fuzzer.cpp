// The kit's PNG decoder from memory.
#include "kit/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PngImage image;
    std::string reason;
    if (DecodePng(data, size, image, reason)) {
        // The width is widened before multiplying, as 65536 by 65536 pixels would overflow a
        // 32-bit product.
        if (image.premultiplied.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
    }
    return 0;
}
