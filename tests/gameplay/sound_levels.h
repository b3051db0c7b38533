#pragma once
// The action scene's five sounds as tiny stereo WAVs of one constant level each, every level a power of
// four. At full volume the mixer adds up exactly what plays, so one pulled frame tells how many plays of each
// sound began since the last pull: a one-shot lasts two frames and is over after the next pull, the looping
// music sounds in every frame while it plays.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_files.h"

namespace sound_levels {

constexpr int Music = 1;
constexpr int Clear = 4;
constexpr int Defeat = 16;
constexpr int GaugeFull = 64;
constexpr int Hit = 256;
constexpr int SoundFrames = 2;

inline std::string ConstantWav(int16_t level) {
    return fixtures::StereoWav(std::vector<int16_t>(SoundFrames * 2, level));
}

// Writes the five sounds and full volumes; call before the scene is made.
inline void WriteSounds(const TempFolder& folder) {
    folder.WriteFile("data/soundvol.txt", "100,100");
    folder.WriteFile("sound/stageloop.ogg", ConstantWav(Music));
    folder.WriteFile("sound/clear.mp3", ConstantWav(Clear));
    folder.WriteFile("sound/defeat.mp3", ConstantWav(Defeat));
    folder.WriteFile("sound/gaugemax.ogg", ConstantWav(GaugeFull));
    folder.WriteFile("sound/ban.mp3", ConstantWav(Hit));
}

// The mixed level of the plays begun since the last call, the music included while it loops.
inline int Heard() {
    int16_t out[SoundFrames * 2] = {};
    EXPECT_EQ(SndPullSamples(out, SoundFrames), 0);
    return out[0];
}

// How many plays of the sound of `level` the heard mix holds.
inline int Plays(int heard, int level) { return heard / level % 4; }

}  // namespace sound_levels
