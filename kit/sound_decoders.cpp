// A sound file's decoder chosen by the file's format, and decoders read whole into memory.

#include "kit/sound_decoders.h"

#include "kit/sound_bytes.h"
#include "kit/sound_format.h"

namespace {

// A null decoder means its opener failed and left the reason in why, so the failure is only passed
// on.
bool DecodeWhole(std::unique_ptr<SoundDecoder> decoder, DecodedAudio& audio, std::string& why) {
    return decoder && ReadToEnd(*decoder, audio, why);
}

}  // namespace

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
        decoder = OpenOggVorbis(std::move(bytes), why);
        break;
    case SoundFormat::Mp3:
        decoder = OpenMp3(std::move(bytes), why);
        break;
    case SoundFormat::Unknown:
        why = "not a WAV, Ogg Vorbis or MP3 file";
        break;
    }
    // A null decoder skips this check, which keeps the reason its opener gave. Past it the channel
    // count is 1 or 2, and ReadToEnd sizes its block by that.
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
    // An unknown length is -1, and the vector then grows as needed. The reservation only saves
    // reallocations: the loop below goes by what Read returns.
    if (decoder.Frames() > 0) audio.samples.reserve(static_cast<size_t>(decoder.Frames() * audio.channels));
    std::vector<float> block(static_cast<size_t>(DecoderBlockFrames * audio.channels));
    for (;;) {
        const long frames = decoder.Read(block.data(), DecoderBlockFrames, why);
        // Damage ends the read, but samples decoded before it stay in audio.
        if (frames < 0) return false;
        if (frames == 0) break;
        // Read counts frames while the vector holds samples: a last block of 1808 stereo frames
        // appends 3616 floats and leaves out the stale rest of the block.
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
    // The MemoryBytes views data without copying it. The decoder that keeps it is destroyed by the
    // time this returns, so data need not outlast the call; DecodeMp3 works the same way.
    return DecodeWhole(OpenOggVorbis(std::make_shared<MemoryBytes>(data, size), why), audio, why);
}

bool DecodeMp3(const uint8_t* data, size_t size, DecodedAudio& audio, std::string& why) {
    return DecodeWhole(OpenMp3(std::make_shared<MemoryBytes>(data, size), why), audio, why);
}
