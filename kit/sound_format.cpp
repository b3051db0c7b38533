// Sound formats by their marks: "RIFF....WAVE", "OggS", an ID3 tag or an MPEG audio frame header.

#include "kit/sound_format.h"

#include <cctype>
#include <cstring>

namespace {

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

SoundFormat DetectSoundFormat(const uint8_t* data, size_t size, const std::string& path) {
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
        return SoundFormat::Wav;
    }
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return SoundFormat::OggVorbis;
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) return SoundFormat::Mp3;
    // An MPEG audio frame header: eleven sync bits, then a layer other than the reserved 00.
    if (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0 && (data[1] & 0x06) != 0) {
        return SoundFormat::Mp3;
    }
    // MP3 streams may begin with junk that mpg123 skips; only then does the name decide.
    if (EndsWith(path, ".mp3")) return SoundFormat::Mp3;
    return SoundFormat::Unknown;
}
