#include "kit/mixer.h"

#include <algorithm>
#include <cmath>

#include "kit/kit.h"

namespace {

constexpr int ChunkFrames = 256;  // the accumulator lives on the stack, so the audio thread never allocates
constexpr int FramesPerMillisecond = SndMixRate / 1000;

// Adds `count` frames of a play starting at `from` into the accumulator.
void Accumulate(int32_t* accumulator, const int16_t* from, int count, int32_t gain) {
    const int samples = count * 2;
    if (gain == MixerUnityGain) {
        for (int i = 0; i < samples; ++i) accumulator[i] += from[i];
    } else {
        for (int i = 0; i < samples; ++i) accumulator[i] += (from[i] * gain) >> 15;
    }
}

int16_t Saturate(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

int32_t GainOfVolume(int volume) {
    if (volume >= SndFullVolume) return MixerUnityGain;
    if (volume <= 0) return 0;
    // 10 * log10(v / 255) dB as an amplitude is 10^(dB / 20) = sqrt(v / 255).
    const double amplitude = std::sqrt(static_cast<double>(volume) / SndFullVolume);
    return static_cast<int32_t>(std::lround(amplitude * MixerUnityGain));
}

SampleSource::Span BufferSource::Peek(int, int64_t position, int count) {
    return {samples_->data() + position * 2, static_cast<int>(std::min<int64_t>(count, Frames() - position)), true};
}

// Mixes up to `frames` frames of one play; a looping play wraps sample-exactly, so the frame after the
// last is the loop-start frame and no gap or repeat can click.
void Mixer::MixPlay(MixedSound& sound, int slot, int32_t* accumulator, int frames, bool waitForStreams) {
    MixedSound::Play& play = sound.plays[static_cast<size_t>(slot)];
    int done = 0;
    while (done < frames) {
        const int wanted = static_cast<int>(std::min<int64_t>(frames - done, sound.frames - play.position));
        SampleSource::Span span = sound.source->Peek(slot, play.position, wanted);
        if (waitForStreams && (!span.ready || span.count < wanted)) {
            sound.source->WaitFor(slot, wanted);
            span = sound.source->Peek(slot, play.position, wanted);
        }
        // Not started yet, or dry: the rest of this chunk is silent for this play, which goes on from the
        // same frame next time, so nothing is skipped.
        if (!span.ready) return;
        if (span.count == 0) {
            ++dryMixes_;
            return;
        }
        if (sound.gain > 0) Accumulate(accumulator + done * 2, span.frames, span.count, sound.gain);
        sound.source->Consumed(slot, span.count);
        done += span.count;
        play.position += span.count;
        if (play.position >= sound.frames) {
            if (!play.loop) {
                play.active = false;
                play.position = 0;
                return;
            }
            play.position = sound.loopStart;
        }
    }
}

int Mixer::Add(std::unique_ptr<SampleSource> source, int maxPlays) {
    ReleasePlayedOut();
    auto sound = std::make_unique<MixedSound>();
    sound->frames = source->Frames();
    sound->source = std::move(source);
    sound->plays.resize(std::clamp(maxPlays, 1, MixerMaxPlays));
    sound->gain = MixerUnityGain;
    return sounds_.Add(std::move(sound));
}

bool Mixer::Free(int handle, bool afterPlaying) {
    ReleasePlayedOut();
    if (!afterPlaying) return sounds_.Remove(handle);
    std::unique_ptr<MixedSound> sound = sounds_.Take(handle);
    if (!sound) return false;
    bool sounding = false;
    for (MixedSound::Play& play : sound->plays) {
        if (play.loop) play.active = false;
        sounding = sounding || play.active;
    }
    if (sounding) playingOut_.push_back(std::move(sound));
    return true;
}

void Mixer::ReleasePlayedOut() {
    std::erase_if(playingOut_, [](const std::unique_ptr<MixedSound>& sound) {
        return std::none_of(sound->plays.begin(), sound->plays.end(),
                            [](const MixedSound::Play& play) { return play.active; });
    });
}

bool Mixer::Play(int handle, bool loop, bool fromStart) {
    MixedSound* sound = sounds_.Find(handle);
    if (!sound) return false;
    MixedSound::Play& play = sound->plays[sound->nextSlot];
    sound->nextSlot = (sound->nextSlot + 1) % static_cast<int>(sound->plays.size());
    play.active = true;
    play.loop = loop;
    play.position = fromStart ? 0 : sound->resumeFrame;
    sound->resumeFrame = 0;
    sound->source->Begin(static_cast<int>(&play - sound->plays.data()), play.position, loop, sound->loopStart);
    return true;
}

bool Mixer::Stop(int handle) {
    MixedSound* sound = sounds_.Find(handle);
    if (!sound) return false;
    // A later play with fromStart 0 picks up where the most recently started play was cut.
    const int slots = static_cast<int>(sound->plays.size());
    const MixedSound::Play& latest = sound->plays[(sound->nextSlot + slots - 1) % slots];
    if (latest.active) sound->resumeFrame = latest.position;
    for (int slot = 0; slot < slots; ++slot) {
        MixedSound::Play& play = sound->plays[static_cast<size_t>(slot)];
        if (play.active) sound->source->Halt(slot);
        play.active = false;
        play.position = 0;
    }
    return true;
}

bool Mixer::SetVolume(int handle, int volume) {
    MixedSound* sound = sounds_.Find(handle);
    if (!sound) return false;
    sound->gain = GainOfVolume(volume);
    return true;
}

bool Mixer::SetLoopStart(int handle, int milliseconds) {
    MixedSound* sound = sounds_.Find(handle);
    if (!sound) return false;
    // A position at or past the end would leave nothing to loop: such a loop starts over from the beginning.
    const int64_t frame = static_cast<int64_t>(std::max(milliseconds, 0)) * FramesPerMillisecond;
    const int64_t loopStart = frame < sound->frames ? frame : 0;
    if (loopStart == sound->loopStart) return true;
    sound->loopStart = loopStart;
    // A stream decodes ahead through the loop point: a looping play fetches its frames afresh from where it is.
    for (size_t slot = 0; slot < sound->plays.size(); ++slot) {
        const MixedSound::Play& play = sound->plays[slot];
        if (play.active && play.loop) sound->source->Begin(static_cast<int>(slot), play.position, true, loopStart);
    }
    return true;
}

int Mixer::Length(int handle) const {
    const MixedSound* sound = sounds_.Find(handle);
    return sound ? static_cast<int>(sound->frames) : -1;
}

void Mixer::Clear() {
    sounds_.Clear();
    playingOut_.clear();
    dryMixes_ = 0;
    silenced_ = false;
}

void Mixer::Mix(int16_t* out, int frames, bool waitForStreams) {
    int32_t accumulator[ChunkFrames * 2];
    for (int done = 0; done < frames; done += ChunkFrames) {
        const int count = std::min(ChunkFrames, frames - done);
        std::fill(accumulator, accumulator + count * 2, 0);
        auto mixSound = [&](MixedSound& sound) {
            for (size_t slot = 0; slot < sound.plays.size(); ++slot) {
                if (sound.plays[slot].active) {
                    MixPlay(sound, static_cast<int>(slot), accumulator, count, waitForStreams);
                }
            }
        };
        sounds_.ForEach([&](int, MixedSound& sound) { mixSound(sound); });
        for (const std::unique_ptr<MixedSound>& sound : playingOut_) mixSound(*sound);
        int16_t* chunk = out + done * 2;
        for (int i = 0; i < count * 2; ++i) chunk[i] = silenced_ ? int16_t{0} : Saturate(accumulator[i]);
    }
}
