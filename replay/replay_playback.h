#pragma once
// floeward --replay FILE [--check]: a recorded game played again, in the window with sound at the normal pace
// (Escape stops it), or with --check headless and silent as fast as it goes. Prints "stage N: T s" for each
// stage cleared and a last line with the outcome or the first frame that differs.

#include "app/options.h"

// Exit codes: the replay reproduces its game (or was stopped with Escape while watched), it diverges, or it
// cannot be played at all (one line on stderr says why).
constexpr int ReplayReproduces = 0;
constexpr int ReplayDiverges = 1;
constexpr int ReplayUnusable = 2;

int PlayReplay(const Options& options);
