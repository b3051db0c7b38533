#pragma once
// The player's best whole run as the run a game races (scene_services/race_reference.h): the replay kept for the
// first row of the local ranking, its stage times read from its recorded outcome, with nothing re-played.

#include <optional>

#include "replay/replay.h"
#include "scene_services/race_reference.h"

// The stage times of a whole game this game plays (its own play version, from stage 1, not a practice, all three
// stages cleared in order and the results reached): `replay`'s header with `outcome`, the one recorded or the
// one seen so far; nothing for any other game.
std::optional<RaceReference> WholeGameReference(const Replay& replay, const ReplayOutcome& outcome);
// The first ranking row's replay as a reference; nothing when the ranking is empty or the row keeps no replay,
// or when that replay cannot be read, is of another play version or is no whole game (one stderr line says why).
std::optional<RaceReference> BestRunReference();
