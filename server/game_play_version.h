#pragma once
// Which rules of play the server's game plays by: its runs are ranked on that play version's board, and a run of
// another play version cannot be checked by it.

#include "server/game_check.h"

// The game's `--play-version`, asked of it in a child process (as the checks are, with nothing of the server's
// environment); throws std::runtime_error saying why when it gives none in GamePlayVersionSeconds.
int GamePlayVersion(const GameCheckSettings& settings);

constexpr int GamePlayVersionSeconds = 30;
