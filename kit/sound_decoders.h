#pragma once
// Inside the kit: turning a sound file into the mixer's samples (stereo, 16 bits, SndMixRate).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Audio as a decoder gives it: interleaved samples in -1..1, one or two channels, at the file's rate.
struct DecodedAudio {
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
};

enum class SoundFormat { Unknown, Wav, OggVorbis, Mp3 };

// The format by the file's first bytes; by the extension of `path` only when they tell nothing.
SoundFormat DetectSoundFormat(const uint8_t* data, size_t size, const std::string& path);

// Each decoder reads only the `size` bytes it is given. On failure it gives false and says why in `why`.
bool DecodeWav(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why);
bool DecodeOggVorbis(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why);
bool DecodeMp3(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why);

// Stereo 16-bit samples at SndMixRate, linearly interpolated; a 16-bit file already at that rate comes out
// unchanged. Mono is copied to both sides.
std::vector<int16_t> ToMixFormat(const DecodedAudio& audio);

// Reads and decodes a whole file into the mixer's format; false with the reason in `why`.
bool LoadSoundFile(const char* path, std::vector<int16_t>& samples, std::string& why);
