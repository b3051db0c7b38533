// MP3 (MPEG audio layers I to III) through mpg123, read from a sound file's bytes: mono or stereo, always 16-bit, the
// exact length from a scan of the frame headers.

#include <mpg123.h>
#include <sys/types.h>

#include <memory>

#include "kit/byte_cursor.h"
#include "kit/sound_decoders.h"

namespace {

// mpg123 calls this for input, with the cursor given to mpg123_open_handle coming back as source;
// a result of 0 means the end of the data to it.
ssize_t Mp3Read(void* source, void* destination, size_t bytes) {
    return static_cast<ssize_t>(static_cast<ByteCursor*>(source)->Read(destination, bytes));
}

off_t Mp3Seek(void* source, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<ByteCursor*>(source)->Seek(offset, whence));
}

// Open must succeed before Read or Seek: it creates the handle and sets the channel count that
// Read multiplies and divides by.
class Mp3Decoder : public SoundDecoder {
public:
    explicit Mp3Decoder(std::shared_ptr<const SoundBytes> bytes) : cursor_(std::move(bytes)) {}
    // mpg123_delete accepts null, so a decoder whose Open failed early is destroyed the same way.
    ~Mp3Decoder() override { mpg123_delete(decoder_); }

    bool Open(std::string& why) {
        // The static runs the library's set-up once per process; if that fails, every later Open
        // fails too.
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
        // The order matters: the callbacks must be in place before the handle is opened, and the
        // format is known only once a first frame is found. mpg123 keeps the address of cursor_,
        // so this object must not move afterwards.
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
            // A negative length is an error code, so frames_ then keeps its earlier value.
            if (length > 0) frames_ = length;
        }
        return true;
    }

    long Read(float* out, long frames, std::string& why) override {
        block_.resize(static_cast<size_t>(frames * channels_));
        for (;;) {
            size_t bytes = 0;
            const int result = mpg123_read(decoder_, block_.data(), block_.size() * sizeof(int16_t), &bytes);
            // A format notice with the same rate and channels is harmless, and reading goes on.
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
            // MPG123_DONE is the normal end and may still bring last samples; the next call then
            // returns 0.
            if (result != MPG123_OK && result != MPG123_DONE) {
                why = std::string("damaged MP3 stream: ") + mpg123_plain_strerror(result);
                return -1;
            }
            const size_t samples = bytes / sizeof(int16_t);
            // Full scale is 32768, so -32768 becomes -1.0 and 32767 just under 1.0.
            for (size_t i = 0; i < samples; ++i) out[i] = block_[i] / 32768.0f;
            // Returning 0 here would look like the end of the stream.
            if (samples == 0 && result == MPG123_OK) continue;
            // Samples count each channel: 4096 bytes are 2048 samples, or 1024 stereo frames.
            return static_cast<long>(samples / static_cast<size_t>(channels_));
        }
    }

    bool Seek(int64_t frame) override { return mpg123_seek(decoder_, static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    ByteCursor cursor_;
    mpg123_handle* decoder_ = nullptr;
    std::vector<int16_t> block_;
};

}  // namespace

std::unique_ptr<SoundDecoder> OpenMp3(std::shared_ptr<const SoundBytes> bytes, std::string& why) {
    auto decoder = std::make_unique<Mp3Decoder>(std::move(bytes));
    if (!decoder->Open(why)) return nullptr;
    return decoder;
}
