#pragma once
// A replay file read whole and checked before anything plays it: every way of watching, checking or exporting a
// replay starts here.

#include <string>

#include "replay/replay.h"

// The replay read from `path`, or "" with why it cannot be played (as a clause for one line). A replay of another
// play version is refused ("recorded with play version 1, this game plays version 2") unless `anyPlayVersion`.
std::string ReadReplay(const std::string& path, Replay& replay, bool anyPlayVersion = false);
// Why a replay of play version `recorded` cannot be played here: "" when it is this game's PlayVersion.
std::string PlayVersionDiffers(int recorded);
