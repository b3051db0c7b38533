#pragma once
// Inside the kit: the software mixer behind the Snd* operations. A plain object with no device of its own:
// the audio callback pulls it on SDL's audio thread, SndPullSamples pulls it directly. It does no locking;
// whoever shares it between threads holds the audio device lock around every call.

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/handle_table.h"

// One loaded sound: its samples at the mixer's rate and the plays that may sound at once.
struct MixedSound {
    struct Play {
        bool active = false;
        bool loop = false;
        int64_t position = 0;  // next frame to mix
    };

    std::vector<int16_t> samples;  // interleaved stereo
    int64_t frames = 0;
    std::vector<Play> plays;  // maxPlays slots
    int nextSlot = 0;
    int32_t gain = 0;         // amplitude, MixerUnityGain = full
    int64_t loopStart = 0;    // frame a looping play resumes at
    int64_t resumeFrame = 0;  // where a play with fromStart 0 begins
};

constexpr int32_t MixerUnityGain = 1 << 15;
constexpr int MixerMaxPlays = 64;  // bounds a caller's maxPlays so one sound cannot claim unbounded slots

// Amplitude gain of a kit volume: 255 or more full, 0 or less silent, in between 10 * log10(volume / 255) dB.
int32_t GainOfVolume(int volume);

class Mixer {
public:
    // `samples` holds at least one stereo frame at SndMixRate. maxPlays is clamped to 1..MixerMaxPlays.
    int Add(std::vector<int16_t> samples, int maxPlays);
    // The operations give false for an unknown handle and then change nothing.
    // afterPlaying: the handle goes now, the sound's once-plays go on to their end (its loops stop), and its
    // samples are released by a later Add or Free once they have: never on the audio thread.
    bool Free(int sound, bool afterPlaying);
    bool Play(int sound, bool loop, bool fromStart);
    bool Stop(int sound);
    bool SetVolume(int sound, int volume);
    bool SetLoopStart(int sound, int milliseconds);
    int Length(int sound) const;
    // Releases every sound; handles keep counting, so none handed out before is ever valid again.
    void Clear();

    // Adds up every active play into `frames` stereo frames, saturated to 16 bits, and advances the plays.
    void Mix(int16_t* out, int frames);

private:
    void ReleasePlayedOut();

    HandleTable<MixedSound> sounds_;
    std::vector<std::unique_ptr<MixedSound>> playingOut_;  // freed with SndFreeAfterPlaying, still sounding
};
