#pragma once
// A replay file read whole and checked before anything plays it: every way of watching, checking or exporting a
// replay starts here.

#include <string>

#include "replay/replay.h"

// The replay read from `path`, or "" with why it cannot be played (as a clause for one line).
std::string ReadReplay(const std::string& path, Replay& replay);
