// Ogg Vorbis through vorbisfile, read from a sound file's bytes: mono or stereo (a surround stream gives its front
// left and right), chained streams as long as they keep one format, a gap in the stream skipped.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <memory>

#include "kit/byte_cursor.h"
#include "kit/sound_decoders.h"

namespace {

// Vorbis never packs more than a few dozen frames into a byte.
constexpr ogg_int64_t OggMaxFramesPerByte = 64;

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
        // there.
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        if (total > 0 && total <= static_cast<ogg_int64_t>(cursor_.Size()) * OggMaxFramesPerByte) frames_ = total;
        return true;
    }

    long Read(float* out, long frames, std::string& why) override {
        for (;;) {
            float** pcm = nullptr;
            int link = 0;
            const long count =
                ov_read_float(&file_, &pcm, static_cast<int>(std::min(frames, DecoderBlockFrames)), &link);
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

}  // namespace

std::unique_ptr<SoundDecoder> OpenOggVorbis(std::shared_ptr<const SoundBytes> bytes, std::string& why) {
    auto decoder = std::make_unique<OggVorbisDecoder>(std::move(bytes));
    if (!decoder->Open(why)) return nullptr;
    return decoder;
}
