// WAV (RIFF) files: PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo.
// Every length in the file is checked against the bytes actually there before it is used.

#include <algorithm>
#include <cstring>
#include <memory>

#include "kit/sound_decoders.h"

namespace {

constexpr size_t RiffHeaderBytes = 12;
constexpr size_t ChunkHeaderBytes = 8;
constexpr uint32_t FmtChunkMinBytes = 16;
constexpr uint32_t FmtExtensibleMinBytes = 40;
// An extensible fmt chunk keeps its real encoding in the first two bytes of the sub-format GUID,
// which starts here.
constexpr size_t ExtensibleSubFormatOffset = 24;

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;

constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 384000;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted by
// 24 would overflow an int. Reading by bytes also needs no alignment.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Once ParseFmt has returned true, channels is 1 or 2 and blockAlign is exactly the bytes of one
// frame, so it can be divided by.
struct WavFormat {
    uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// The caller has checked that `size` bytes exist at `body`. On false, `why` is set and `format`
// may be partly filled.
bool ParseFmt(const uint8_t* body, uint32_t size, WavFormat& format, std::string& why) {
    if (size < FmtChunkMinBytes) {
        why = "fmt chunk too short";
        return false;
    }
    format.tag = ReadU16(body);
    format.channels = ReadU16(body + 2);
    const uint32_t rate = ReadU32(body + 4);
    format.blockAlign = ReadU16(body + 12);
    format.bits = ReadU16(body + 14);
    if (format.tag == FormatExtensible) {
        if (size < FmtExtensibleMinBytes) {
            why = "extensible fmt chunk too short";
            return false;
        }
        format.tag = ReadU16(body + ExtensibleSubFormatOffset);
    }
    if (format.tag != FormatPcm && format.tag != FormatFloat) {
        why = "unsupported WAV encoding " + std::to_string(format.tag);
        return false;
    }
    if (format.channels < 1 || format.channels > 2) {
        why = "unsupported channel count " + std::to_string(format.channels);
        return false;
    }
    // Compared while still unsigned, so a huge value is refused here instead of turning negative
    // in the cast to int.
    if (rate < MinSampleRate || rate > MaxSampleRate) {
        why = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    format.rate = static_cast<int>(rate);
    const bool pcmBits = format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    if ((format.tag == FormatPcm && !pcmBits) || (format.tag == FormatFloat && format.bits != 32)) {
        why = "unsupported sample size of " + std::to_string(format.bits) + " bits";
        return false;
    }
    // Stereo at 24 bits must give 2 * 24 / 8 = 6. WavDecoder::Read relies on this: it steps from
    // sample to sample by bits / 8 and would drift out of place if frames had padding.
    if (format.blockAlign != format.channels * format.bits / 8) {
        why = "block size does not match the sample format";
        return false;
    }
    return true;
}

float SampleAt(const uint8_t* p, const WavFormat& format) {
    switch (format.bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1.0 and 255 becomes about
        // 0.992. The wider PCM sizes are signed.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
        return static_cast<int16_t>(ReadU16(p)) / 32768.0f;
    case 24: {
        // Three bytes only: reading a fourth could step past the end of the buffer on the last sample.
        const uint32_t raw =
            static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
        // Moving the value to the top of 32 bits and back copies its sign bit down: 0xFFFFFF
        // becomes 0xFFFFFF00, then -1.
        return (static_cast<int32_t>(raw << 8) >> 8) / 8388608.0f;
    }
    default:
        if (format.tag == FormatFloat) {
            float value;
            const uint32_t bits = ReadU32(p);
            // Copies the bit pattern unchanged. The value is not clamped, so a file may give
            // samples outside -1 to 1.
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        // Divided as a double, which holds every 32-bit integer exactly, so rounding happens only
        // in the final cast.
        return static_cast<float>(static_cast<int32_t>(ReadU32(p)) / 2147483648.0);
    }
}

// The samples stand in the file as they are played, so reading and seeking are only arithmetic.
class WavDecoder : public SoundDecoder {
public:
    // `samples` is kept as a pointer and not copied, so the file's bytes must outlive the decoder.
    WavDecoder(const WavFormat& format, const uint8_t* samples, size_t frames) : format_(format), samples_(samples) {
        channels_ = format.channels;
        rate_ = format.rate;
        frames_ = static_cast<int64_t>(frames);
    }

    // `out` needs room for frames * channels floats, interleaved as in the file. Near the end
    // fewer frames come back, then 0, and the error text is never set.
    long Read(float* out, long frames, std::string&) override {
        const long count = static_cast<long>(std::min<int64_t>(frames, frames_ - at_));
        const size_t bytesPerSample = static_cast<size_t>(format_.bits / 8);
        const uint8_t* from = samples_ + static_cast<size_t>(at_) * static_cast<size_t>(format_.blockAlign);
        for (size_t i = 0; i < static_cast<size_t>(count * channels_); ++i) {
            out[i] = SampleAt(from + i * bytesPerSample, format_);
        }
        at_ += count;
        return count;
    }

    bool Seek(int64_t frame) override {
        // Seeking to frames_ itself is allowed and makes the next Read return 0. A refused seek
        // leaves the position as it was.
        if (frame < 0 || frame > frames_) return false;
        at_ = frame;
        return true;
    }

private:
    WavFormat format_;
    const uint8_t* samples_;
    int64_t at_ = 0;
};

}  // namespace

// Walks the chunks, noting the format and the first data chunk, and builds the decoder only after
// the walk, so the two may come in either order. On failure it returns null with the reason in
// `why`.
std::unique_ptr<SoundDecoder> OpenWav(const uint8_t* data, size_t size, std::string& why) {
    if (size < RiffHeaderBytes || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return nullptr;
    }
    WavFormat format;
    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;

    // The RIFF size field is often wrong in the wild; the chunks are walked within the bytes that exist.
    size_t offset = RiffHeaderBytes;
    // The subtraction cannot wrap: the walk goes on only when chunkSize is below `available`, so
    // even with the pad byte the new offset is at most `size`.
    while (size - offset >= ChunkHeaderBytes) {
        const uint8_t* header = data + offset;
        const uint32_t chunkSize = ReadU32(header + 4);
        const size_t body = offset + ChunkHeaderBytes;
        const size_t available = size - body;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (chunkSize > available) {
                why = "fmt chunk runs past the end of the file";
                return nullptr;
            }
            if (!ParseFmt(data + body, chunkSize, format, why)) return nullptr;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0 && !samples) {
            // A data chunk cut short (a recording that was never finished) keeps the frames that are there.
            samples = data + body;
            sampleBytes = chunkSize < available ? chunkSize : available;
        }
        if (chunkSize >= available) break;
        // Chunks start at even distances, so an odd length is followed by one pad byte that it
        // does not count: after a 5-byte body the next header is 6 bytes on.
        offset = body + chunkSize + (chunkSize & 1u);
    }

    if (!haveFormat) {
        why = "no fmt chunk";
        return nullptr;
    }
    if (!samples) {
        why = "no data chunk";
        return nullptr;
    }
    // Rounds down, dropping an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
    const size_t frames = sampleBytes / static_cast<size_t>(format.blockAlign);
    if (frames == 0) {
        why = "no audio frames";
        return nullptr;
    }
    return std::make_unique<WavDecoder>(format, samples, frames);
}
