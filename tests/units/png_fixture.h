#pragma once
// Writes small solid-colour PNG pictures for tests, so that drawing can be checked pixel by pixel without
// any art in the repository. Uncompressed deflate blocks keep the writer short.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace png_fixture {

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, Crc32(typed));
}

// An opaque width x height RGBA picture of one colour.
inline std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::string raw;
    for (int row = 0; row < height; ++row) {
        raw.push_back(0);  // filter: none
        for (int column = 0; column < width; ++column) raw += {static_cast<char>(r), static_cast<char>(g),
                                                               static_cast<char>(b), static_cast<char>(0xFF)};
    }
    std::string zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + length >= raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<char>(length & 0xFF));
        zlib.push_back(static_cast<char>(length >> 8));
        zlib.push_back(static_cast<char>(~length & 0xFF));
        zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
        zlib += raw.substr(at, length);
        if (last) break;
    }
    uint32_t a = 1, b2 = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b2 = (b2 + a) % 65521;
    }
    PutBigEndian(zlib, (b2 << 16) | a);

    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header += {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no filter choice, not interlaced
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", "");
    return png;
}

}  // namespace png_fixture
