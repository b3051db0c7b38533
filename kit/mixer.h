#pragma once
// Inside the kit: the software mixer behind the Snd* operations. A plain object with no device of its own:
// the audio callback pulls it on SDL's audio thread, SndPullSamples pulls it directly. It does no locking;
// whoever shares it between threads holds the audio device lock around every call.

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/handle_table.h"

// Where a sound's samples come from: a whole decoded buffer (effects) or a stream decoded ahead of the mixer on a
// thread of its own (music). Frames are stereo 16-bit at SndMixRate; each play slot of the sound reads its own run of
// them.
class SampleSource {
public:
    struct Span {
        const int16_t* frames = nullptr;
        int count = 0;  // frames at `frames`; 0 with `ready`: the source has run dry
        // false while a play's first frames are still being fetched: nothing is due yet.
        bool ready = true;
    };

    virtual ~SampleSource() = default;
    virtual int64_t Frames() const = 0;
    // Game thread, mixer held: play `slot` now begins at `position` and, when `loop`, resumes at `loopStart` after its
    // last frame; or it is stopped.
    virtual void Begin(int slot, int64_t position, bool loop, int64_t loopStart) = 0;
    virtual void Halt(int slot) = 0;
    // Audio thread: up to `count` frames of play `slot` from `position` on (never past the sound's end). Never
    // allocates, blocks or decodes.
    virtual Span Peek(int slot, int64_t position, int count) = 0;
    virtual void Consumed(int slot, int count) = 0;
    // Waits until play `slot` has `count` frames ready, or gives up; for SndPullSamples, so that what tests and tools
    // pull does not depend on how fast a decoder thread runs.
    virtual void WaitFor(int slot, int count) = 0;
};

// A whole decoded sound in memory, which several loads of one file may share.
class BufferSource : public SampleSource {
public:
    explicit BufferSource(std::shared_ptr<const std::vector<int16_t>> samples) : samples_(std::move(samples)) {}
    int64_t Frames() const override { return static_cast<int64_t>(samples_->size() / 2); }
    void Begin(int, int64_t, bool, int64_t) override {}
    void Halt(int) override {}
    Span Peek(int, int64_t position, int count) override;
    void Consumed(int, int) override {}
    void WaitFor(int, int) override {}

private:
    std::shared_ptr<const std::vector<int16_t>> samples_;  // interleaved stereo
};

// One loaded sound: its samples and the plays that may sound at once.
struct MixedSound {
    struct Play {
        bool active = false;
        bool loop = false;
        int64_t position = 0;  // next frame to mix
    };

    std::unique_ptr<SampleSource> source;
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
    // `source` holds at least one frame. maxPlays is clamped to 1..MixerMaxPlays.
    int Add(std::unique_ptr<SampleSource> source, int maxPlays);
    // The operations give false for an unknown handle and then change nothing.
    // afterPlaying: the handle goes now, the sound's once-plays go on to their end (its loops stop), and its
    // samples are released by a later Add or Free once they have: never on the audio thread.
    bool Free(int sound, bool afterPlaying);
    bool Play(int sound, bool loop, bool fromStart);
    bool Stop(int sound);
    bool SetVolume(int sound, int volume);
    bool SetLoopStart(int sound, int milliseconds);
    int Length(int sound) const;
    // Releases every sound, forgets the dry mixes and is heard again; handles keep counting, so none handed out
    // before is ever valid again.
    void Clear();

    // Adds up every active play into `frames` stereo frames, saturated to 16 bits, and advances the plays. A play whose
    // stream has run dry is silent until its frames come, and is counted in DryMixes. waitForStreams: wait for each
    // stream's frames instead (SndPullSamples).
    void Mix(int16_t* out, int frames, bool waitForStreams = false);
    // While silenced, Mix advances the plays as ever and gives silence.
    void Silence(bool silent) { silenced_ = silent; }
    // How often a play found its stream dry since the last Clear.
    int64_t DryMixes() const { return dryMixes_; }

private:
    void ReleasePlayedOut();
    void MixPlay(MixedSound& sound, int slot, int32_t* accumulator, int frames, bool waitForStreams);

    HandleTable<MixedSound> sounds_;
    std::vector<std::unique_ptr<MixedSound>> playingOut_;  // freed with SndFreeAfterPlaying, still sounding
    int64_t dryMixes_ = 0;
    bool silenced_ = false;
};
