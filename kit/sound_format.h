#pragma once
// Inside the kit: which of the kit's formats a sound file is in, told by its first bytes. Opening a file (whether its
// bytes are read whole or from the open file) and opening its decoder both go by it.

#include <cstddef>
#include <cstdint>
#include <string>

enum class SoundFormat { Unknown, Wav, OggVorbis, Mp3 };

// The format by the file's first bytes (SoundFormatMarkBytes of them are enough); by the extension of `path` only
// when they tell nothing.
SoundFormat DetectSoundFormat(const uint8_t* data, size_t size, const std::string& path);
constexpr size_t SoundFormatMarkBytes = 12;
