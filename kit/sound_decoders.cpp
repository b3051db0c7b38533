// Ogg Vorbis (vorbisfile) and MP3 (mpg123) decoding from memory, format detection, whole-file loading and
// the conversion to the mixer's format.

#include "kit/sound_decoders.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>

#include "kit/kit.h"

namespace {

// Larger files are refused before reading: a sound effect or a music loop is a few megabytes at most.
constexpr std::streamoff MaxSoundFileBytes = 256 << 20;

constexpr int OggReadFrames = 4096;
constexpr ogg_int64_t OggMaxFramesPerByte = 64;
constexpr size_t Mp3ReadBytes = 1 << 16;

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
    }
    return true;
}

// vorbisfile reads through these callbacks from a buffer in memory.
struct MemoryCursor {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t CursorRead(void* destination, size_t elementSize, size_t count, void* source) {
    auto* cursor = static_cast<MemoryCursor*>(source);
    if (elementSize == 0) return 0;
    const size_t elements = std::min(count, (cursor->size - cursor->position) / elementSize);
    std::memcpy(destination, cursor->data + cursor->position, elements * elementSize);
    cursor->position += elements * elementSize;
    return elements;
}

int CursorSeek(void* source, ogg_int64_t offset, int whence) {
    auto* cursor = static_cast<MemoryCursor*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(cursor->position);
    if (whence == SEEK_END) base = static_cast<ogg_int64_t>(cursor->size);
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(cursor->size)) return -1;
    cursor->position = static_cast<size_t>(target);
    return 0;
}

long CursorTell(void* source) { return static_cast<long>(static_cast<MemoryCursor*>(source)->position); }

// Where the front right channel is in a Vorbis stream of `channels`: three and five to eight channels put the
// centre between the front left and right.
int VorbisFrontRight(int channels) { return channels == 3 || channels >= 5 ? 2 : 1; }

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

bool DecodeOggVorbis(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why) {
    MemoryCursor cursor{data, size, 0};
    const ov_callbacks callbacks{CursorRead, CursorSeek, nullptr, CursorTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0) {
        why = "not a readable Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    audio.channels = std::min(info->channels, 2);  // a surround file keeps its front left and right
    audio.rate = static_cast<int>(info->rate);
    audio.samples.clear();
    // The length comes from the file's last page and may be a lie: it only sizes the reservation, and only
    // when it is plausible for the bytes there (Vorbis never packs more than a few dozen frames into a byte).
    const ogg_int64_t totalFrames = ov_pcm_total(&file, -1);
    if (totalFrames > 0 && totalFrames <= static_cast<ogg_int64_t>(size) * OggMaxFramesPerByte)
        audio.samples.reserve(static_cast<size_t>(totalFrames) * static_cast<size_t>(audio.channels));
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&file, &pcm, OggReadFrames, &link);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the stream: decoding goes on after it
        if (frames < 0) {
            why = "damaged Ogg Vorbis stream";
            ok = false;
            break;
        }
        const vorbis_info* linkInfo = ov_info(&file, link);
        if (linkInfo->rate != info->rate || std::min(linkInfo->channels, 2) != audio.channels) {
            why = "chained Ogg streams change their format";
            ok = false;
            break;
        }
        const float* right = audio.channels == 2 ? pcm[VorbisFrontRight(linkInfo->channels)] : nullptr;
        for (long i = 0; i < frames; ++i) {
            audio.samples.push_back(pcm[0][i]);
            if (right) audio.samples.push_back(right[i]);
        }
    }
    ov_clear(&file);
    if (ok && audio.samples.empty()) {
        why = "no audio in the Ogg Vorbis stream";
        ok = false;
    }
    return ok;
}

bool DecodeMp3(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why) {
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) {
        why = "the MP3 decoder did not start";
        return false;
    }
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) {
        why = "the MP3 decoder did not start";
        return false;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate, always 16-bit, so the only format change mid-stream is rate or channels.
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }

    bool ok = mpg123_open_feed(decoder) == MPG123_OK && mpg123_feed(decoder, data, size) == MPG123_OK;
    if (!ok) why = "the MP3 decoder refused the data";
    audio.samples.clear();
    audio.channels = 0;
    std::vector<unsigned char> block(Mp3ReadBytes);
    while (ok) {
        size_t bytes = 0;
        const int result = mpg123_read(decoder, block.data(), block.size(), &bytes);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(decoder, &rate, &channels, &encoding);
            if (audio.channels != 0 && (rate != audio.rate || channels != audio.channels)) {
                why = "the MP3 stream changes its format";
                ok = false;
            }
            audio.rate = static_cast<int>(rate);
            audio.channels = channels;
            continue;
        }
        const auto* pcm = reinterpret_cast<const int16_t*>(block.data());
        for (size_t i = 0; i < bytes / sizeof(int16_t); ++i) audio.samples.push_back(pcm[i] / 32768.0f);
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;  // everything was fed at once
        if (result != MPG123_OK) {
            why = std::string("damaged MP3 stream: ") + mpg123_plain_strerror(result);
            ok = false;
        }
    }
    mpg123_delete(decoder);
    if (ok && (audio.samples.empty() || audio.channels < 1 || audio.channels > 2)) {
        why = "no MPEG audio frames";
        ok = false;
    }
    return ok;
}

std::vector<int16_t> ToMixFormat(const DecodedAudio& audio) {
    const int64_t inFrames = static_cast<int64_t>(audio.samples.size()) / audio.channels;
    const int64_t outFrames = std::max<int64_t>(1, inFrames * SndMixRate / audio.rate);
    std::vector<int16_t> out(static_cast<size_t>(outFrames) * 2);
    const auto sample = [&](int64_t frame, int channel) {
        return audio.samples[static_cast<size_t>(frame * audio.channels + std::min(channel, audio.channels - 1))];
    };
    const auto toInt16 = [](float value) {
        return static_cast<int16_t>(std::clamp(std::lrint(value * 32768.0f), -32768L, 32767L));
    };
    for (int64_t i = 0; i < outFrames; ++i) {
        // Exact rational position: no drift over a long piece of music.
        const int64_t scaled = i * audio.rate;
        const int64_t frame = scaled / SndMixRate;
        const float fraction = static_cast<float>(scaled % SndMixRate) / SndMixRate;
        const int64_t next = std::min(frame + 1, inFrames - 1);
        for (int channel = 0; channel < 2; ++channel) {
            const float a = sample(frame, channel);
            const float b = sample(next, channel);
            out[static_cast<size_t>(i * 2 + channel)] = toInt16(a + (b - a) * fraction);
        }
    }
    return out;
}

bool LoadSoundFile(const char* path, std::vector<int16_t>& samples, std::string& why) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        why = "cannot open the file";
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > MaxSoundFileBytes) {
        why = size <= 0 ? "empty file" : "file too large";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        why = "cannot read the file";
        return false;
    }

    DecodedAudio audio;
    bool decoded = false;
    switch (DetectSoundFormat(bytes.data(), bytes.size(), path)) {
    case SoundFormat::Wav:
        decoded = DecodeWav(bytes.data(), bytes.size(), audio, why);
        break;
    case SoundFormat::OggVorbis:
        decoded = DecodeOggVorbis(bytes.data(), bytes.size(), audio, why);
        break;
    case SoundFormat::Mp3:
        decoded = DecodeMp3(bytes.data(), bytes.size(), audio, why);
        break;
    case SoundFormat::Unknown:
        why = "not a WAV, Ogg Vorbis or MP3 file";
        break;
    }
    if (!decoded) return false;
    if (audio.rate <= 0 || audio.channels < 1 || audio.channels > 2) {
        why = "unusable sample format";
        return false;
    }
    samples = ToMixFormat(audio);
    return true;
}
