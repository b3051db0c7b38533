// Ogg Vorbis (vorbisfile) and MP3 (mpg123) decoders over a file's bytes, format detection, reading to the end and the
// conversion to the mixer's format.

#include "kit/sound_decoders.h"

#include <mpg123.h>
#include <sys/types.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "kit/kit.h"
#include "kit/sound_bytes.h"

namespace {

constexpr long ReadBlockFrames = 4096;
constexpr ogg_int64_t OggMaxFramesPerByte = 64;

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
    }
    return true;
}

// Both codec libraries read through callbacks from a cursor over the file's bytes. From an open file, small reads
// (the MP3 decoder asks for a frame header at a time) come out of a window read ahead, not a system call each.
class ByteCursor {
public:
    explicit ByteCursor(std::shared_ptr<const SoundBytes> bytes) : bytes_(std::move(bytes)) {}

    uint64_t Size() const { return bytes_->Size(); }
    uint64_t Position() const { return position_; }

    size_t Read(void* destination, size_t count) {
        auto* out = static_cast<uint8_t*>(destination);
        count = static_cast<size_t>(std::min<uint64_t>(count, Size() - position_));
        if (const uint8_t* data = bytes_->Data()) {
            std::memcpy(out, data + position_, count);
            position_ += count;
            return count;
        }
        size_t done = 0;
        while (done < count) {
            if (position_ >= windowStart_ && position_ < windowStart_ + window_.size()) {
                const size_t at = static_cast<size_t>(position_ - windowStart_);
                const size_t length = std::min(count - done, window_.size() - at);
                std::memcpy(out + done, window_.data() + at, length);
                done += length;
                position_ += length;
                continue;
            }
            if (count - done >= WindowBytes) {
                const size_t got = bytes_->ReadAt(position_, out + done, count - done);
                done += got;
                position_ += got;
                break;
            }
            window_.resize(WindowBytes);
            window_.resize(bytes_->ReadAt(position_, window_.data(), WindowBytes));
            windowStart_ = position_;
            if (window_.empty()) break;  // the file was cut short since it was opened
        }
        return done;
    }

    // -1 when the target lies outside the bytes.
    int64_t Seek(int64_t offset, int whence) {
        int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<int64_t>(position_);
        if (whence == SEEK_END) base = static_cast<int64_t>(Size());
        const int64_t target = base + offset;
        if (target < 0 || target > static_cast<int64_t>(Size())) return -1;
        position_ = static_cast<uint64_t>(target);
        return target;
    }

private:
    static constexpr size_t WindowBytes = 16 << 10;

    std::shared_ptr<const SoundBytes> bytes_;
    uint64_t position_ = 0;
    std::vector<uint8_t> window_;  // the file's bytes from windowStart_
    uint64_t windowStart_ = 0;
};

size_t OggRead(void* destination, size_t elementSize, size_t count, void* source) {
    if (elementSize == 0) return 0;
    auto* cursor = static_cast<ByteCursor*>(source);
    const uint64_t whole = (cursor->Size() - cursor->Position()) / elementSize;
    return cursor->Read(destination, static_cast<size_t>(std::min<uint64_t>(count, whole)) * elementSize) / elementSize;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
    return static_cast<ByteCursor*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}

long OggTell(void* source) { return static_cast<long>(static_cast<ByteCursor*>(source)->Position()); }

// Where the front right channel is in a Vorbis stream of `channels`: three and five to eight channels put the centre
// between the front left and right.
int VorbisFrontRight(int channels) { return channels == 3 || channels >= 5 ? 2 : 1; }

class OggVorbisDecoder : public SoundDecoder {
public:
    explicit OggVorbisDecoder(std::shared_ptr<const SoundBytes> bytes) : cursor_(std::move(bytes)) {}
    ~OggVorbisDecoder() override {
        if (open_) ov_clear(&file_);
    }

    bool Open(std::string& why) {
        const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
        if (ov_open_callbacks(&cursor_, &file_, nullptr, 0, callbacks) != 0) {
            why = "not a readable Ogg Vorbis stream";
            return false;
        }
        open_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        channels_ = std::min(info->channels, 2);
        rate_ = static_cast<int>(info->rate);
        // The length comes from the file's last page and may be a lie: it is believed only when plausible for the bytes
        // there (Vorbis never packs more than a few dozen frames into a byte).
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        if (total > 0 && total <= static_cast<ogg_int64_t>(cursor_.Size()) * OggMaxFramesPerByte) frames_ = total;
        return true;
    }

    long Read(float* out, long frames, std::string& why) override {
        for (;;) {
            float** pcm = nullptr;
            int link = 0;
            const long count = ov_read_float(&file_, &pcm, static_cast<int>(std::min(frames, ReadBlockFrames)), &link);
            if (count == OV_HOLE) continue;  // a gap in the stream: decoding goes on after it
            if (count == 0) return 0;
            if (count < 0) {
                why = "damaged Ogg Vorbis stream";
                return -1;
            }
            const vorbis_info* info = ov_info(&file_, link);
            if (info->rate != rate_ || std::min(info->channels, 2) != channels_) {
                why = "chained Ogg streams change their format";
                return -1;
            }
            const float* right = channels_ == 2 ? pcm[VorbisFrontRight(info->channels)] : nullptr;
            for (long i = 0; i < count; ++i) {
                *out++ = pcm[0][i];
                if (right) *out++ = right[i];
            }
            return count;
        }
    }

    bool Seek(int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }

private:
    ByteCursor cursor_;
    OggVorbis_File file_{};
    bool open_ = false;
};

ssize_t Mp3Read(void* source, void* destination, size_t bytes) {
    return static_cast<ssize_t>(static_cast<ByteCursor*>(source)->Read(destination, bytes));
}

off_t Mp3Seek(void* source, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<ByteCursor*>(source)->Seek(offset, whence));
}

class Mp3Decoder : public SoundDecoder {
public:
    explicit Mp3Decoder(std::shared_ptr<const SoundBytes> bytes) : cursor_(std::move(bytes)) {}
    ~Mp3Decoder() override { mpg123_delete(decoder_); }

    bool Open(std::string& why) {
        static const bool initialised = mpg123_init() == MPG123_OK;
        int error = MPG123_OK;
        decoder_ = initialised ? mpg123_new(nullptr, &error) : nullptr;
        if (!decoder_) {
            why = "the MP3 decoder did not start";
            return false;
        }
        mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Every rate, always 16-bit, so the only format change mid-stream is rate or channels.
        mpg123_format_none(decoder_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i) {
            mpg123_format(decoder_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        long rate = 0;
        int encoding = 0;
        if (mpg123_replace_reader_handle(decoder_, Mp3Read, Mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(decoder_, &cursor_) != MPG123_OK ||
            mpg123_getformat(decoder_, &rate, &channels_, &encoding) != MPG123_OK || channels_ < 1 || channels_ > 2) {
            why = "no MPEG audio frames";
            return false;
        }
        rate_ = static_cast<int>(rate);
        // A scan through the frame headers gives the exact length, encoder padding trimmed.
        if (mpg123_scan(decoder_) == MPG123_OK) {
            const off_t length = mpg123_length(decoder_);
            if (length > 0) frames_ = length;
        }
        return true;
    }

    long Read(float* out, long frames, std::string& why) override {
        block_.resize(static_cast<size_t>(frames * channels_));
        for (;;) {
            size_t bytes = 0;
            const int result = mpg123_read(decoder_, block_.data(), block_.size() * sizeof(int16_t), &bytes);
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(decoder_, &rate, &channels, &encoding);
                if (rate != rate_ || channels != channels_) {
                    why = "the MP3 stream changes its format";
                    return -1;
                }
                continue;
            }
            if (result != MPG123_OK && result != MPG123_DONE) {
                why = std::string("damaged MP3 stream: ") + mpg123_plain_strerror(result);
                return -1;
            }
            const size_t samples = bytes / sizeof(int16_t);
            for (size_t i = 0; i < samples; ++i) out[i] = block_[i] / 32768.0f;
            if (samples == 0 && result == MPG123_OK) continue;
            return static_cast<long>(samples / static_cast<size_t>(channels_));
        }
    }

    bool Seek(int64_t frame) override { return mpg123_seek(decoder_, static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    ByteCursor cursor_;
    mpg123_handle* decoder_ = nullptr;
    std::vector<int16_t> block_;
};

template <typename Decoder>
std::unique_ptr<SoundDecoder> Open(std::shared_ptr<const SoundBytes> bytes, std::string& why) {
    auto decoder = std::make_unique<Decoder>(std::move(bytes));
    if (!decoder->Open(why)) return nullptr;
    return decoder;
}

bool DecodeWhole(std::unique_ptr<SoundDecoder> decoder, DecodedAudio& audio, std::string& why) {
    return decoder && ReadToEnd(*decoder, audio, why);
}

// A decoded piece in memory as a decoder, so that whole files and streams share one conversion.
class MemoryDecoder : public SoundDecoder {
public:
    explicit MemoryDecoder(const DecodedAudio& audio) : audio_(audio) {
        channels_ = audio.channels;
        rate_ = audio.rate;
        frames_ = static_cast<int64_t>(audio.samples.size()) / audio.channels;
    }
    long Read(float* out, long frames, std::string&) override {
        const long count = static_cast<long>(std::min<int64_t>(frames, frames_ - at_));
        std::copy_n(audio_.samples.data() + at_ * channels_, count * channels_, out);
        at_ += count;
        return count;
    }
    bool Seek(int64_t frame) override {
        at_ = std::clamp<int64_t>(frame, 0, frames_);
        return true;
    }

private:
    const DecodedAudio& audio_;
    int64_t at_ = 0;
};

int16_t ToInt16(float value) { return static_cast<int16_t>(std::clamp(std::lrint(value * 32768.0f), -32768L, 32767L)); }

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

std::unique_ptr<SoundDecoder> OpenOggVorbis(const uint8_t* data, size_t size, std::string& why) {
    return Open<OggVorbisDecoder>(std::make_shared<MemoryBytes>(data, size), why);
}

std::unique_ptr<SoundDecoder> OpenMp3(const uint8_t* data, size_t size, std::string& why) {
    return Open<Mp3Decoder>(std::make_shared<MemoryBytes>(data, size), why);
}

std::unique_ptr<SoundDecoder> OpenSoundDecoder(std::shared_ptr<const SoundBytes> bytes, const std::string& path,
                                               std::string& why) {
    uint8_t mark[SoundFormatMarkBytes];
    const size_t markLength = bytes->ReadAt(0, mark, sizeof mark);
    std::unique_ptr<SoundDecoder> decoder;
    switch (DetectSoundFormat(mark, markLength, path)) {
    case SoundFormat::Wav:
        // A WAV is parsed where it lies: OpenSoundFile reads it whole.
        if (bytes->Data()) {
            decoder = OpenWav(bytes->Data(), bytes->Size(), why);
        } else {
            why = "a WAV file not in memory";
        }
        break;
    case SoundFormat::OggVorbis:
        decoder = Open<OggVorbisDecoder>(std::move(bytes), why);
        break;
    case SoundFormat::Mp3:
        decoder = Open<Mp3Decoder>(std::move(bytes), why);
        break;
    case SoundFormat::Unknown:
        why = "not a WAV, Ogg Vorbis or MP3 file";
        break;
    }
    if (decoder && (decoder->Rate() <= 0 || decoder->Channels() < 1 || decoder->Channels() > 2)) {
        why = "unusable sample format";
        return nullptr;
    }
    return decoder;
}

bool ReadToEnd(SoundDecoder& decoder, DecodedAudio& audio, std::string& why) {
    audio.channels = decoder.Channels();
    audio.rate = decoder.Rate();
    audio.samples.clear();
    if (decoder.Frames() > 0) audio.samples.reserve(static_cast<size_t>(decoder.Frames() * audio.channels));
    std::vector<float> block(static_cast<size_t>(ReadBlockFrames * audio.channels));
    for (;;) {
        const long frames = decoder.Read(block.data(), ReadBlockFrames, why);
        if (frames < 0) return false;
        if (frames == 0) break;
        audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + frames * audio.channels);
    }
    if (audio.samples.empty()) {
        why = "no audio in the file";
        return false;
    }
    return true;
}

bool DecodeWav(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why) {
    return DecodeWhole(OpenWav(data, size, why), audio, why);
}

bool DecodeOggVorbis(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why) {
    return DecodeWhole(OpenOggVorbis(data, size, why), audio, why);
}

bool DecodeMp3(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why) {
    return DecodeWhole(OpenMp3(data, size, why), audio, why);
}

MixFormatReader::MixFormatReader(SoundDecoder& decoder, int64_t inputFrames)
    : decoder_(decoder),
      inputFrames_(inputFrames),
      frames_(std::max<int64_t>(1, inputFrames * SndMixRate / decoder.Rate())) {}

bool MixFormatReader::Seek(int64_t frame) {
    position_ = std::clamp<int64_t>(frame, 0, frames_);
    window_.clear();
    windowStart_ = position_ * decoder_.Rate() / SndMixRate;
    if (failed_) return false;
    if (!decoder_.Seek(windowStart_)) {
        failed_ = true;
        return false;
    }
    decoderAt_ = windowStart_;
    return true;
}

float MixFormatReader::Input(int64_t frame, int channel) const {
    const int channels = decoder_.Channels();
    const size_t index = static_cast<size_t>((frame - windowStart_) * channels + std::min(channel, channels - 1));
    return index < window_.size() ? window_[index] : 0.0f;
}

// Brings input frames up to `upTo` (exclusive) into the window, dropping those before the frame in use.
bool MixFormatReader::Fill(int64_t upTo, std::string& why) {
    const int channels = decoder_.Channels();
    const int64_t keepFrom = std::min(position_ * decoder_.Rate() / SndMixRate, decoderAt_);
    if (keepFrom > windowStart_) {
        const size_t drop = std::min(window_.size(), static_cast<size_t>((keepFrom - windowStart_) * channels));
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
        windowStart_ = keepFrom;
    }
    while (decoderAt_ < upTo && !failed_) {
        const size_t at = window_.size();
        window_.resize(at + static_cast<size_t>(ReadBlockFrames * channels));
        const long count = decoder_.Read(window_.data() + at, ReadBlockFrames, why);
        window_.resize(at + static_cast<size_t>(std::max(count, 0L) * channels));
        if (count <= 0) {
            // The headers promised more than there is: the rest is silence.
            failed_ = count < 0;
            decoderAt_ = upTo;
            return count == 0;
        }
        decoderAt_ += count;
    }
    return !failed_;
}

long MixFormatReader::Read(int16_t* out, long frames, std::string& why, bool& damaged) {
    const int rate = decoder_.Rate();
    const long count = static_cast<long>(std::min<int64_t>(frames, frames_ - position_));
    if (count <= 0) return 0;
    const int64_t lastInput = (position_ + count - 1) * rate / SndMixRate + 1;
    if (!Fill(std::min(lastInput + 1, inputFrames_), why)) damaged = true;
    for (long i = 0; i < count; ++i, ++position_) {
        // Exact rational position: no drift over a long piece of music.
        const int64_t scaled = position_ * rate;
        const int64_t frame = scaled / SndMixRate;
        const float fraction = static_cast<float>(scaled % SndMixRate) / SndMixRate;
        const int64_t next = std::min(frame + 1, inputFrames_ - 1);
        for (int channel = 0; channel < 2; ++channel) {
            const float a = Input(frame, channel);
            const float b = Input(next, channel);
            *out++ = ToInt16(a + (b - a) * fraction);
        }
    }
    return count;
}

std::vector<int16_t> ToMixFormat(const DecodedAudio& audio) {
    MemoryDecoder decoder(audio);
    MixFormatReader reader(decoder, decoder.Frames());
    std::vector<int16_t> out(static_cast<size_t>(reader.Frames()) * 2);
    std::string why;
    bool damaged = false;
    reader.Read(out.data(), static_cast<long>(reader.Frames()), why, damaged);
    return out;
}
