/*
 * Writes small PNG files and checks what the kit makes of them. The decoding test goes through a
 * table of pictures in different colour types and compares DecodePng's pixels with values worked
 * out by hand. The loading test damages a good picture in several ways and expects GfxLoadImage to
 * refuse each one with a single printed line, then to load the good one. Files that lie about
 * their size are made by patching the header and recomputing its checksum.
 */
#include "kit/png_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/support/headless_kit.h"
#include "tests/support/png_files.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"

namespace {

// Both pixel lists are 0xAARRGGBB, rows top to bottom. `premultiplied` has colour scaled by alpha;
// `straight` has the unscaled colour with alpha set to 0xFF.
struct DecodeCase {
    const char* name;
    fixtures::PngFixture fixture;
    std::vector<uint32_t> premultiplied;
    std::vector<uint32_t> straight;  // empty when every pixel is opaque
};

// The samples are packed as PNG stores them, so below 8 bits several pixels share a byte. Palette,
// colour key and interlacing are left for the caller to set.
fixtures::PngFixture Fixture(int width, int height, int colourType, int bitDepth, std::vector<uint8_t> samples) {
    fixtures::PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.colourType = colourType;
    fixture.bitDepth = bitDepth;
    fixture.samples = std::move(samples);
    return fixture;
}

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    // The second pixel's green of 255 at alpha 128 premultiplies to 0x80. The third is fully
    // transparent: premultiplied it is all zero, while its blue survives in the straight list.
    cases.push_back({"rgba 8-bit",
                     Fixture(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                             {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255}),
                     {0xFFFF0000u, 0x80008000u, 0x00000000u, 0xFF0A141Eu},
                     {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0A141Eu}});
    cases.push_back({"rgb 8-bit", Fixture(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}),
                     {0xFF010203u, 0xFFFAFBFCu}, {}});
    cases.push_back({"grey 8-bit", Fixture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xFF}), {0xFF404040u, 0xFFFFFFFFu}, {}});
    // Pixels start at the high bit: 1, 0, 1, then padding. Grey is stretched to the full range, so
    // 1 becomes 0xFF; in the next case the 4-bit value 8 becomes 0x88.
    cases.push_back({"grey 1-bit", Fixture(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}),
                     {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}, {}});
    cases.push_back({"grey 4-bit", Fixture(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xF8}), {0xFFFFFFFFu, 0xFF888888u}, {}});
    // The second pixel is grey 200 at alpha 51: 200 * 51 / 255 = 40, or 0x28.
    cases.push_back({"grey and alpha", Fixture(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 255, 200, 51}),
                     {0xFFC8C8C8u, 0x33282828u}, {0xFFC8C8C8u, 0xFFC8C8C8u}});
    // Samples are two bytes, high byte first, and the high byte is what is expected: 0xABCD gives
    // 0xAB.
    cases.push_back({"rgba 16-bit", Fixture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xAB, 0xCD, 0x12, 0x34, 0, 0, 0xFF, 0xFF}),
                     {0xFFAB1200u}, {}});

    // The byte holds the indices 0, 1, 2, 3. Entries 0 and 3 are both red and differ in alpha
    // alone, so they part in the premultiplied list and agree in the straight one.
    DecodeCase palette{"palette 2-bit with alpha", Fixture(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011}),
                       {0x00000000u, 0xFF00FF00u, 0xFF0000FFu, 0x80800000u},
                       {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFF0000u}};
    palette.fixture.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
    palette.fixture.paletteAlpha = {0, 255, 255, 128};
    cases.push_back(palette);

    // The second pixel equals the key 1, 2, 3 and turns transparent, yet keeps its colour in the
    // straight list.
    DecodeCase keyed{"rgb with a colour key", Fixture(2, 1, PNG_COLOR_TYPE_RGB, 8, {9, 9, 9, 1, 2, 3}),
                     {0xFF090909u, 0x00000000u}, {0xFF090909u, 0xFF010203u}};
    keyed.fixture.colourKey = true;
    keyed.fixture.keyColour.red = 1;
    keyed.fixture.keyColour.green = 2;
    keyed.fixture.keyColour.blue = 3;
    cases.push_back(keyed);

    // Adam7 interlacing works on 8 x 8 tiles, so 9 x 9 also covers partly filled ones. Samples are
    // given in plain row order, and each pixel encodes its own x and y, so a misplaced one shows.
    DecodeCase interlaced{"interlaced rgb", Fixture(9, 9, PNG_COLOR_TYPE_RGB, 8, {}), {}, {}};
    interlaced.fixture.interlaced = true;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            interlaced.fixture.samples.insert(interlaced.fixture.samples.end(),
                                              {uint8_t(x * 20), uint8_t(y * 20), uint8_t(x + y)});
            interlaced.premultiplied.push_back(0xFF000000u | (x * 20) << 16 | (y * 20) << 8 | (x + y));
        }
    }
    cases.push_back(interlaced);
    return cases;
}

TEST(PngImageTest, EveryColourTypeDecodesToPremultipliedArgb) {
    TempFolder folder;
    for (const DecodeCase& row : DecodeCases()) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(fixtures::WritePng("picture.png", row.fixture));
        PngImage image;
        std::string reason;
        ASSERT_TRUE(DecodePng("picture.png", image, reason)) << reason;
        EXPECT_EQ(image.width, row.fixture.width);
        EXPECT_EQ(image.height, row.fixture.height);
        EXPECT_EQ(image.premultiplied, row.premultiplied);
        EXPECT_EQ(image.straight, row.straight);
    }
}

// The PNG chunk checksum (CRC-32, polynomial 0xEDB88320).
uint32_t ChunkCrc(const std::string& bytes, size_t from, size_t length) {
    // The register starts as all ones and is inverted at the end, as the PNG checksum requires.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + length; ++i) {
        // Without the cast, a byte of 0x80 or more could be sign-extended and flip the upper 24
        // bits.
        crc ^= static_cast<unsigned char>(bytes[i]);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A valid picture whose header claims another size, with the header's checksum made to match.
std::string WithClaimedSize(std::string png, uint32_t width, uint32_t height) {
    constexpr size_t WidthAt = 16;  // signature, chunk length and "IHDR"
    constexpr size_t HeaderDataLength = 13;
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian: 100000 is stored as 00 01 86 A0.
        png[WidthAt + i] = static_cast<char>(width >> (24 - 8 * i));
        png[WidthAt + 4 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and data but not the length: 17 bytes from offset 12,
    // with the result stored at 29. Left stale, it would get the file refused for its checksum
    // instead of its size.
    const uint32_t crc = ChunkCrc(png, WidthAt - 4, 4 + HeaderDataLength);
    for (int i = 0; i < 4; ++i) png[WidthAt + HeaderDataLength + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

using PngLoadTest = HeadlessKitTest;

TEST_F(PngLoadTest, UnreadablePictureGivesMinusOneAndOneLineNamingIt) {
    ASSERT_TRUE(fixtures::WriteArgbPng("good.png", 4, 4, std::vector<uint32_t>(16, 0xFF102030u)));
    const std::string good = folder_.ReadFile("good.png");
    folder_.WriteFile("text.png", "this is not a picture");
    // Half the file still has the whole signature, so it fails later in decoding than text.png
    // does.
    folder_.WriteFile("cut.png", good.substr(0, good.size() / 2));
    folder_.WriteFile("empty.png", "");
    folder_.WriteFile("huge.png", WithClaimedSize(good, 100000, 100000));
    folder_.WriteFile("zero.png", WithClaimedSize(good, 0, 4));
    struct Case {
        const char* path;
        const char* reasonPart;
    } cases[] = {
        {"missing.png", "No such file"}, {"text.png", "not a PNG"}, {"cut.png", ""},
        {"empty.png", "not a PNG"},      {"huge.png", ""},          {"zero.png", ""},
    };
    for (const Case& row : cases) {
        // Starts at a value that is neither failure nor a valid handle, so the -1 below must come
        // from the call.
        int handle = 0;
        EXPECT_TRUE(PrintsOneLineWith([&] { handle = GfxLoadImage(row.path, 0); }, {row.path, row.reasonPart}))
            << row.path;
        EXPECT_EQ(handle, -1) << row.path;
    }
    EXPECT_GT(GfxLoadImage("good.png", 0), 0) << "the kit goes on after failures";
}

}  // namespace
