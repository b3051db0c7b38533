#pragma once
// WAV files written by tests, built chunk by chunk so that a test can also make the broken ones a decoder
// must refuse. The kit recognises WAV by its content, whatever the file is called.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace fixtures {

inline std::string U16(uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

inline std::string U32(uint32_t value) {
    return U16(static_cast<uint16_t>(value & 0xFFFF)) + U16(static_cast<uint16_t>(value >> 16));
}

// A chunk with its id and size, padded to an even length as RIFF wants.
inline std::string Chunk(const char* id, const std::string& body) {
    std::string chunk = std::string(id, 4) + U32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2 != 0) chunk += '\0';
    return chunk;
}

inline std::string Fmt(uint16_t tag, int channels, int rate, int bits) {
    const int block = channels * bits / 8;
    return Chunk("fmt ", U16(tag) + U16(static_cast<uint16_t>(channels)) + U32(static_cast<uint32_t>(rate)) +
                             U32(static_cast<uint32_t>(rate * block)) + U16(static_cast<uint16_t>(block)) +
                             U16(static_cast<uint16_t>(bits)));
}

inline std::string Riff(const std::string& chunks) {
    return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

inline std::string Pcm16(const std::vector<int16_t>& samples) {
    std::string bytes;
    for (int16_t sample : samples) bytes += U16(static_cast<uint16_t>(sample));
    return bytes;
}

inline std::string Float32(const std::vector<float>& samples) {
    std::string bytes;
    for (float sample : samples) {
        uint32_t bits;
        std::memcpy(&bits, &sample, sizeof bits);
        bytes += U32(bits);
    }
    return bytes;
}

constexpr uint16_t WavPcm = 1;

// Interleaved stereo 16-bit samples at the mixer's rate: what it holds is exactly what a full-volume play mixes.
inline std::string StereoWav(const std::vector<int16_t>& samples) {
    return Riff(Fmt(WavPcm, 2, SndMixRate, 16) + Chunk("data", Pcm16(samples)));
}

// A short mono square-wave tone at the mixer's rate.
inline std::string MakeWav(int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) samples.push_back(static_cast<int16_t>(i % 100 < 50 ? 8000 : -8000));
    return Riff(Fmt(WavPcm, 1, SndMixRate, 16) + Chunk("data", Pcm16(samples)));
}

}  // namespace fixtures
