// Resampling a decoder's audio to the mixer's format: linear interpolation between input frames at exact rational
// positions, through a window of input frames that moves along with the output.

#include <algorithm>
#include <cmath>

#include "kit/kit.h"
#include "kit/sound_decoders.h"

namespace {

int16_t ToInt16(float value) { return static_cast<int16_t>(std::clamp(std::lrint(value * 32768.0f), -32768L, 32767L)); }

}  // namespace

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
        window_.resize(at + static_cast<size_t>(DecoderBlockFrames * channels));
        const long count = decoder_.Read(window_.data() + at, DecoderBlockFrames, why);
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
    const std::unique_ptr<SoundDecoder> decoder = OpenDecodedAudio(audio);
    MixFormatReader reader(*decoder, decoder->Frames());
    std::vector<int16_t> out(static_cast<size_t>(reader.Frames()) * 2);
    std::string why;
    bool damaged = false;
    reader.Read(out.data(), static_cast<long>(reader.Frames()), why, damaged);
    return out;
}
