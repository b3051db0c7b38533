#pragma once
// The game's own verdict on a replay: `floeward --replay FILE --check` run in a child process, never in the
// server's. The child gets limits before it runs the game (CPU seconds, address space, file size, no core file),
// a scratch folder for HOME and the XDG folders, the dummy video and audio drivers and nothing else of the
// server's environment; past the wall-clock timeout it is killed.

#include <cstdint>
#include <string>
#include <vector>

struct GameCheckSettings {
    std::string game;      // the floeward executable
    std::string gameData;  // passed as --data-dir when not empty (a build tree's game finds no files of its own)
    int cpuSeconds = 120;
    int wallSeconds = 180;
    long addressSpaceMiB = 2048;  // 0: no limit (a sanitizers' build reserves far more than it uses)
    long fileSizeMiB = 1;
    // Plays a run of an older play version by the game's own rules (--any-play-version): the re-check of an
    // older board's runs.
    bool anyPlayVersion = false;
};

// The check's exit codes (scene_services/server_protocol.h) as a verdict.
enum class GameCheckResult {
    Reproduces,  // ReplayReproduces
    Diverges,    // ReplayDiverges
    Unusable,    // ReplayUnusable: another format version, other game data, ...
    Failed,      // any other exit, a signal, the timeout, or the child could not start
};

struct GameCheckOutcome {
    GameCheckResult result = GameCheckResult::Failed;
    std::string lastLine;  // the last line the game printed (stdout and stderr together), printable ASCII
    // The frame each stage was cleared at, in the order cleared, from the game's stage-clear lines.
    std::vector<uint32_t> clearFrames;
};

// Writes `bytes` to a private file in a fresh scratch folder below `scratchParent`, checks it and removes the
// folder.
GameCheckOutcome CheckReplayInGame(const GameCheckSettings& settings, const std::string& bytes,
                                   const std::string& scratchParent);
