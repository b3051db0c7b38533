// The Snd* operations: short sounds decoded whole (at their first load, or before it by the preloader), long ones
// streamed by a decoder thread (kit/sound_stream.cpp), everything mixed in SDL's audio callback.
//
// Output: one SDL audio device, 48 kHz stereo 16-bit, opened by SoundStart when SDL has a driver that plays
// somewhere (a sound card, or the "disk" driver, which writes what the game plays to a file). SDL's "dummy"
// driver would only throw the samples away on a thread of its own, so with it no device is opened and the
// mixer advances only through SndPullSamples: that is how the tests run, and why their pulled samples are
// exactly what a device would have received. With no driver at all the game runs silent.

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/background_queue.h"
#include "kit/kept_files.h"
#include "kit/kit.h"
#include "kit/mixer.h"
#include "kit/sound_bytes.h"
#include "kit/sound_decoders.h"
#include "kit/sound_stream.h"
#include "kit/subsystems.h"
#include "os/paths.h"

namespace {

constexpr int DeviceBufferFrames = 1024;  // about 21 ms at 48 kHz: short enough for hit sounds to feel instant
constexpr int BytesPerFrame = 2 * static_cast<int>(sizeof(int16_t));

Mixer& SoundMixer() {
    static Mixer mixer;
    return mixer;
}

// Sounds decoded whole that no load uses any more are kept up to this many bytes: every effect of the game, so
// a scene that loads them again finds them decoded, and the preloader decodes them all before the first Start.
constexpr size_t KeptUnusedSoundBytes = 4u << 20;

using Samples = std::vector<int16_t>;

SharedKeptFiles<Samples>& DecodedSounds() {
    static SharedKeptFiles<Samples> decoded;
    return decoded;
}

size_t SampleBytes(const Samples& samples) { return samples.size() * sizeof(int16_t); }

SDL_AudioDeviceID Device = 0;
bool AudioSubsystemStarted = false;
bool WantsDevice = true;

// Holds off the audio callback while the game thread changes what the mixer plays.
class MixerLock {
public:
    MixerLock() {
        if (Device) SDL_LockAudioDevice(Device);
    }
    ~MixerLock() {
        if (Device) SDL_UnlockAudioDevice(Device);
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;
};

void SDLCALL PullFromDevice(void*, Uint8* stream, int length) {
    SoundMixer().Mix(reinterpret_cast<int16_t*>(stream), length / BytesPerFrame);
}

int Result(bool found) { return found ? 0 : -1; }

// A long sound, opened and measured but not decoded: its decoding happens on the stream's decoder thread.
struct LongSound {
    std::shared_ptr<const SoundBytes> bytes;
    std::unique_ptr<SoundDecoder> decoder;
};

// A short sound decoded whole; for a long one nothing, with `longSound` opened on it.
std::shared_ptr<const Samples> Decode(const std::string& file, LongSound& longSound, std::string& why) {
    std::shared_ptr<const SoundBytes> bytes = OpenSoundFile(file.c_str(), why);
    if (!bytes) return nullptr;
    std::unique_ptr<SoundDecoder> decoder = OpenSoundDecoder(bytes, file, why);
    if (!decoder) return nullptr;
    if (decoder->Frames() > 0 && ShouldStream(decoder->Frames() * SndMixRate / decoder->Rate())) {
        longSound = {std::move(bytes), std::move(decoder)};
        return nullptr;
    }
    DecodedAudio audio;
    if (!ReadToEnd(*decoder, audio, why)) return nullptr;
    return std::make_shared<const Samples>(ToMixFormat(audio));
}

// Decode through the keeper: found decoded from an earlier load or the preloader, else decoded (and kept).
std::shared_ptr<const Samples> ObtainDecoded(const std::string& file, LongSound& longSound, std::string& why) {
    return DecodedSounds().Obtain(file, why, [&](const std::string& path, std::string& reason) {
        return Decode(path, longSound, reason);
    });
}

// A short sound is decoded whole, or found decoded from an earlier load or the preloader.
std::unique_ptr<SampleSource> OpenSound(const std::string& file, int maxPlays, std::string& why) {
    LongSound longSound;
    std::shared_ptr<const Samples> samples = ObtainDecoded(file, longSound, why);
    DecodedSounds().Trim(KeptUnusedSoundBytes, SampleBytes, BoundCounts::Unused);
    if (samples) return std::make_unique<BufferSource>(std::move(samples));
    if (longSound.decoder) return MakeStream(std::move(longSound.bytes), std::move(longSound.decoder), file, maxPlays);
    return nullptr;
}

// Decodes a short sound ahead of its first load; a long one only opened is let go, a file that does not decode is
// reported when the game loads it. One that does not fit the bound goes again, and the list goes on.
void Preload(const std::string& file) {
    LongSound longSound;
    std::string why;
    if (ObtainDecoded(file, longSound, why)) {
        DecodedSounds().ForgetIfOver(file, KeptUnusedSoundBytes, SampleBytes, BoundCounts::Unused);
    }
}

BackgroundQueue& Preloader() {
    DecodedSounds();  // made first so that it outlives the preloader's thread at exit
    static BackgroundQueue preloader(Preload);
    return preloader;
}

}  // namespace

int KitUseSound(int on) {
    WantsDevice = on != 0;
    return 0;
}

void SoundStart() {
    if (!WantsDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sound: no audio driver (%s); the game runs silent\n", SDL_GetError());
        return;
    }
    AudioSubsystemStarted = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) return;

    SDL_AudioSpec wanted{};
    wanted.freq = SndMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceBufferFrames;
    wanted.callback = PullFromDevice;
    // No allowed changes: SDL converts to whatever the hardware takes, so the mixer always sees its own format.
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!Device) {
        std::fprintf(stderr, "sound: cannot open an audio device (%s); the game runs silent\n", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(Device, 0);
}

void SoundStop() {
    if (Device) {
        SDL_CloseAudioDevice(Device);
        Device = 0;
    }
    if (SoundMixer().DryMixes() > 0) {
        std::fprintf(stderr, "sound: the music ran dry %lld times\n", static_cast<long long>(SoundMixer().DryMixes()));
    }
    SoundMixer().Clear();
    Preloader().Stop();
    DecodedSounds().Clear();
    StopStreamDecoding();
    WantsDevice = true;
    if (AudioSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioSubsystemStarted = false;
    }
}

int SndLoad(const char* path, int maxPlays, int) {
    if (!path) {
        std::fprintf(stderr, "sound: cannot load a sound without a file name\n");
        return -1;
    }
    std::string why;
    std::unique_ptr<SampleSource> source = OpenSound(GameFilePath(path), maxPlays, why);
    if (!source) {
        std::fprintf(stderr, "sound: cannot load \"%s\": %s\n", path, why.c_str());
        return -1;
    }
    const MixerLock lock;
    return SoundMixer().Add(std::move(source), maxPlays);
}

int SndFree(int sound, int flags) {
    const MixerLock lock;
    return Result(SoundMixer().Free(sound, (flags & SndFreeAfterPlaying) != 0));
}

// Any mode other than SndPlayLoop plays once; nothing ever blocks the game thread until a sound ends.
int SndPlay(int sound, int mode, int fromStart) {
    const MixerLock lock;
    return Result(SoundMixer().Play(sound, mode == SndPlayLoop, fromStart != 0));
}

int SndStop(int sound) {
    const MixerLock lock;
    return Result(SoundMixer().Stop(sound));
}

int SndSetVolume(int volume, int sound) {
    const MixerLock lock;
    return Result(SoundMixer().SetVolume(sound, volume));
}

int SndSetLoopStart(int milliseconds, int sound) {
    const MixerLock lock;
    return Result(SoundMixer().SetLoopStart(sound, milliseconds));
}

int SndGetLength(int sound) {
    const MixerLock lock;
    return SoundMixer().Length(sound);
}

int SndPullSamples(int16_t* out, int frames) {
    if (frames < 0 || (frames > 0 && !out)) return -1;
    const MixerLock lock;
    SoundMixer().Mix(out, frames, true);
    return 0;
}

int SndSilence(int silent) {
    const MixerLock lock;
    SoundMixer().Silence(silent != 0);
    return 0;
}

int SndDryMixes() {
    const MixerLock lock;
    return static_cast<int>(SoundMixer().DryMixes());
}

int SndPreload(const char* folder) {
    if (!folder) return -1;
    // A WAV needs no codec: the folder's are left to their loads, or to SndPreloadSound for a screen about to
    // come, so that memory holds only the compressed effects decoded ahead.
    Preloader().Add(FilesBySize(GameFilePath(folder), {".ogg", ".mp3"}));
    return 0;
}

int SndPreloadSound(const char* path) {
    if (!path) return -1;
    Preloader().Add({GameFilePath(path)});
    return 0;
}
