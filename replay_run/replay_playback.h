#pragma once
// floeward --replay FILE [--check]: a recorded game played again, in the window with sound at the normal pace
// (Escape stops it), or with --check headless and silent as fast as it goes. Prints "stage N: T s, cleared at
// frame F" for each stage cleared and a last line with the outcome or the first frame that differs.

#include <string>

#include "app/options.h"
#include "replay/replay.h"
#include "replay/replay_command.h"
#include "replay/replay_session.h"

// Its exit code is one of replay_command.h's.
int PlayReplay(const Options& options);
// Says on stderr that the replay at `path` cannot be played, and why (the one "cannot play" line); returns
// ReplayUnusable.
int CannotPlayReplay(const std::string& path, const std::string& why);

// Plays `replay` through the program as --replay does, the player's files left as they are: in the window with
// sound, or headless and silent with options.check. Each frame is shown through `present`, which is put back
// afterwards. With `stopAtDivergence` it stops at the first frame that differs.
PlaybackReport RunReplay(const Options& options, Replay&& replay, bool stopAtDivergence, int (*present)());
