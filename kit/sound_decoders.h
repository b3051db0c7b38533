#pragma once
// Inside the kit: sound files as decoders that open, read and seek over a file's bytes, and the conversion of what
// they give into the mixer's samples (stereo, 16 bits, SndMixRate). Decoding a whole file is reading a decoder to its
// end; a long piece of music is read a little at a time by the stream's decoder thread. One file for each format
// (wav_reader, ogg_vorbis_decoder, mp3_decoder), the choice among them by the file's marks (sound_decoders), decoded
// audio read back as a decoder (memory_decoder) and the conversion (mix_format_reader).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Audio as a decoder gives it: interleaved samples in -1..1, one or two channels, at the file's rate.
struct DecodedAudio {
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
};

// How many frames at a time decoding asks a decoder for.
constexpr long DecoderBlockFrames = 4096;

class SoundBytes;

// An open sound file. It reads only the bytes it was opened on: those given as a pointer and size must outlive it.
// Channels and rate are known once it is open; a format change later in the file is damage to Read.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    int Channels() const { return channels_; }  // 1 or 2 (a surround file gives its front left and right)
    int Rate() const { return rate_; }
    // The length in the file's frames as its headers tell it (the end of a damaged file may come sooner); -1 when they
    // do not tell.
    int64_t Frames() const { return frames_; }
    // Up to `frames` frames into `out` (Channels() samples each); the count read, 0 at the end, -1 for damage with the
    // reason in `why`.
    virtual long Read(float* out, long frames, std::string& why) = 0;
    // The next Read starts at `frame`, sample-exactly; false when the stream cannot get there.
    virtual bool Seek(int64_t frame) = 0;

protected:
    int channels_ = 0;
    int rate_ = 0;
    int64_t frames_ = -1;
};

// Each gives null with the reason in `why` when the bytes do not open as that format. A WAV is parsed where it lies;
// the codecs' decoders keep the file's bytes.
std::unique_ptr<SoundDecoder> OpenWav(const uint8_t* data, size_t size, std::string& why);
std::unique_ptr<SoundDecoder> OpenOggVorbis(std::shared_ptr<const SoundBytes> bytes, std::string& why);
std::unique_ptr<SoundDecoder> OpenMp3(std::shared_ptr<const SoundBytes> bytes, std::string& why);
// By DetectSoundFormat; the decoder keeps the bytes.
std::unique_ptr<SoundDecoder> OpenSoundDecoder(std::shared_ptr<const SoundBytes> bytes, const std::string& path,
                                               std::string& why);

// Reads a decoder from where it stands to its end; false on damage or when it gave no audio at all.
bool ReadToEnd(SoundDecoder& decoder, DecodedAudio& audio, std::string& why);
// Whole files from memory, each only the `size` bytes it is given: open and read to the end.
bool DecodeWav(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why);
bool DecodeOggVorbis(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why);
bool DecodeMp3(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why);
// Decoded audio as a decoder over it; `audio` must outlive it.
std::unique_ptr<SoundDecoder> OpenDecodedAudio(const DecodedAudio& audio);

// A decoder's audio in the mixer's format, at any output frame: linear interpolation at exact rational positions, so a
// piece read in chunks, or from a seek, gives the very samples of the whole piece converted at once. A 16-bit file
// already at SndMixRate comes out unchanged; mono goes to both sides. The length is `inputFrames` (the decoder's own,
// or the true count once known) times SndMixRate / rate, at least 1; what the decoder cannot deliver of it is silence.
class MixFormatReader {
public:
    MixFormatReader(SoundDecoder& decoder, int64_t inputFrames);
    int64_t Frames() const { return frames_; }
    bool Seek(int64_t frame);
    // Exactly min(frames, Frames() - position) frames into `out`; after damage (said once in `why`, then false) the
    // rest is silence.
    long Read(int16_t* out, long frames, std::string& why, bool& damaged);

private:
    float Input(int64_t frame, int channel) const;
    bool Fill(int64_t upTo, std::string& why);

    SoundDecoder& decoder_;
    int64_t inputFrames_;
    int64_t frames_;
    int64_t position_ = 0;
    std::vector<float> window_;  // input frames from windowStart_
    int64_t windowStart_ = 0;
    int64_t decoderAt_ = 0;  // the input frame the decoder reads next
    bool failed_ = false;
};

std::vector<int16_t> ToMixFormat(const DecodedAudio& audio);
