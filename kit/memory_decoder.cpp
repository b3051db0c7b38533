// Decoded audio read back through a decoder, so that a sound decoded whole and a stream share one conversion to the
// mixer's format (MixFormatReader).

#include <algorithm>
#include <memory>

#include "kit/sound_decoders.h"

namespace {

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

}  // namespace

std::unique_ptr<SoundDecoder> OpenDecodedAudio(const DecodedAudio& audio) {
    return std::make_unique<MemoryDecoder>(audio);
}
