#pragma once
// Inside the kit: long sounds (music) played from their file instead of decoded whole. One decoder thread
// serves every stream; for each play it keeps about a second of the mixer's frames decoded ahead in a ring, in the
// order the play will sound them (through the loop point and on from the loop start). The audio callback only reads the
// rings: it never allocates, locks or decodes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/mixer.h"
#include "kit/sound_bytes.h"
#include "kit/sound_decoders.h"

// Sounds longer than this many frames at SndMixRate are streamed (ten seconds); shorter ones are decoded whole.
constexpr int64_t StreamedSoundMinFrames = 10 * 48000;

// A stream with `maxPlays` play slots over `bytes` (a sound file), which `decoder` has opened on and measured
// (Frames() known); `name` names it in the one stderr line a stream damaged past its headers gives.
std::unique_ptr<SampleSource> MakeStream(std::shared_ptr<const SoundBytes> bytes,
                                         std::unique_ptr<SoundDecoder> decoder, const std::string& name, int maxPlays);
// Whether SndLoad streams a sound of `frames` frames; the threshold is StreamedSoundMinFrames unless a test changes
// it (0: stream every sound the decoder can measure; -1: stream none).
bool ShouldStream(int64_t frames);
void SetStreamingThreshold(int64_t frames);

// Ends the decoder thread once every stream is gone (SoundStop); the next stream starts it again.
void StopStreamDecoding();
// Holds the decoder thread (true) or lets it go on, so that a test can make a stream run dry.
void HoldStreamDecoding(bool hold);
