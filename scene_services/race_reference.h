#pragma once
// The run a game races: the stage times of a recorded whole game, against which the clear screen and the results
// show each stage's difference (its split) and the running total's. It is drawing only: nothing of play reads it.
// By default it is the player's best whole run, the replay kept for the first row of the local ranking; a game
// without one races nothing.

#include <array>
#include <optional>
#include <string>

#include "scene_services/game_constants.h"

struct RaceReference {
    // The boss fight's frames of stages 1 to 3, as the clear screen shows them.
    std::array<int, RecordedStageCount> stageFrames{};
};

// The reference of the game being played; nothing when it races none.
const std::optional<RaceReference>& RaceReferenceNow();
void UseRaceReference(const std::optional<RaceReference>& reference);

// A split in hundredths of a second: the time shown for `frames` less the time shown for `referenceFrames`, both
// counted as the clear screen and the results count them, so the difference is the one a player reads off them.
int SplitHundredths(int frames, int referenceFrames);
// "-0.52" (faster), "+1.03" (slower), "±0.00" (even).
std::string SplitText(int hundredths);
// Green when faster, red when slower, white when even.
int SplitColour(int hundredths);
