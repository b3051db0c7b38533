#pragma once
// floeward --replay FILE [--check]: a recorded game played again, in the window with sound at the normal pace
// (Escape stops it), or with --check headless and silent as fast as it goes. Prints "stage N: T s, cleared at
// frame F" for each stage cleared and a last line with the outcome or the first frame that differs.

#include <string>

#include "app/options.h"
#include "replay/replay.h"
#include "replay/replay_session.h"

// Exit codes: the replay reproduces its game (or was stopped with Escape while watched), it diverges, or it
// cannot be played at all (one line on stderr says why).
constexpr int ReplayReproduces = 0;
constexpr int ReplayDiverges = 1;
constexpr int ReplayUnusable = 2;

int PlayReplay(const Options& options);

// The replay read from `path`, or "" with why it cannot be played (as a clause for one line). A replay of another
// play version is refused ("recorded with play version 1, this game plays version 2") unless `anyPlayVersion`.
std::string ReadReplay(const std::string& path, Replay& replay, bool anyPlayVersion = false);
// Why a replay of play version `recorded` cannot be played here: "" when it is this game's PlayVersion.
std::string PlayVersionDiffers(int recorded);
// Plays `replay` through the program as --replay does, the player's files left as they are: in the window with
// sound, or headless and silent with options.check. Each frame is shown through `present`, which is put back
// afterwards. With `stopAtDivergence` it stops at the first frame that differs.
PlaybackReport RunReplay(const Options& options, Replay&& replay, bool stopAtDivergence, int (*present)());
