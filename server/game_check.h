#pragma once
// The game's own verdict on a replay: `floeward --replay FILE --check` run in a child process, never in the
// server's. The child gets limits before it runs the game (CPU seconds, address space, file size, no core file),
// a scratch folder for HOME and the XDG folders, the dummy video and audio drivers and nothing else of the
// server's environment; past the wall-clock timeout it is killed.
//
// A check either says something about the run (it reproduces, it diverges, the game cannot use it, it passed its
// own CPU or memory limit) or it does not: the game could not be started or could not find its files, there was
// no scratch space, a signal other than the limits' ended it, the wall clock cut it off (a busy machine is not the
// run's fault). Only the first kind is a verdict; the workers check a run of the second kind again later.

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
    Reproduces,  // exit 0
    Diverges,    // exit 1
    Unusable,    // exit 2: another format version, other game data
    OverLimit,   // the run took more CPU time or memory than a check may
    NotChecked,  // the check says nothing about the run (see above); `reason` says why, for the server's output
};

struct GameCheckOutcome {
    GameCheckResult result = GameCheckResult::NotChecked;
    // The server's own words on the run, for its page and the API: fixed phrases and numbers, never text that a
    // replay's bytes could choose (the game's lines may quote the file). For NotChecked, what went wrong.
    std::string reason;
    // The frame each stage was cleared at, in the order cleared, from the game's "stage N: T s, cleared at
    // frame F" lines.
    std::vector<uint32_t> clearFrames;
    std::string lastLine;  // the last line the game printed (stdout and stderr together), printable ASCII
};

// Writes `bytes` to a private file in a fresh scratch folder below `scratchParent`, checks it and removes the
// folder.
GameCheckOutcome CheckReplayInGame(const GameCheckSettings& settings, const std::string& bytes,
                                   const std::string& scratchParent);

// --game and --game-data made absolute against the current folder (the one the server was started in), so that
// the checks, which run in folders of their own, find them as typed; a --game without a slash is looked for on
// PATH, as a shell would.
void MakeGamePathsAbsolute(GameCheckSettings& settings);

// Before the server serves: its game runs (`--version`, whose line is put in `version`) and finds its files, in a
// child as every check is. "" when both hold, else one line saying what is wrong and which option mends it.
std::string CheckTheGameRuns(const GameCheckSettings& settings, const std::string& scratchParent,
                             std::string& version);
