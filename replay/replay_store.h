#pragma once
// Where recorded games are kept: the per-user folder "replays", one file a game, named after the moment it
// started and its first stage, "<YYYYmmdd>-<HHMMSS>-<stage>.flr". A run that entered the ranking also carries the
// row, "<YYYYmmdd>-<HHMMSS>-<stage>-<name>-<frames>.flr". A name is never shared: when another game (on the same
// folder) took it in the same second, a count from 2 follows the stage, "<YYYYmmdd>-<HHMMSS>-<stage>-<count>"
// then the row if any, ".flr"; the parts are told apart by how many there are.
//
// The 50 newest of the game's own names are kept, by the moment in their names; an older one stays as long as
// the ranking row it carries still stands, so the runs of the ranking can always be watched again. A file of
// another name, or dated after the replay just saved (written while the clock was ahead), is never removed.

#include <ctime>
#include <optional>
#include <string>

constexpr const char* ReplayFolder = "replays";
constexpr const char* ReplayExtension = ".flr";
constexpr int KeptNewestReplays = 50;

// A row of the ranking as a replay's name carries it.
struct RankingRowName {
    std::string name;
    int frames = 0;
};

struct SavedReplayName {
    std::time_t startedAt = 0;
    int stage = 0;
    std::optional<RankingRowName> ranking;
    // 1 for the first game of its second; 2, 3, ... for later ones that found the name taken.
    int count = 1;
};

// The row of the ranking file with this total time, character value and name, if it stands there now and its
// name can be part of a file name (letters and digits).
std::optional<RankingRowName> RankingRowOf(int totalFrames, int characterValue, const char* letters);

// The replay's file name in the folder.
std::string ReplayFileName(const SavedReplayName& name);
// What a file name says when the game made it; nothing for any other name.
std::optional<SavedReplayName> ParseReplayFileName(const std::string& fileName);
// Writes the replay into the folder under a name of its own, then lets go of the replays beyond the kept ones
// on a thread of its own, so that a folder of thousands never holds up the game.
void SaveReplay(const std::string& bytes, const SavedReplayName& name);
// Returns once the letting go started by SaveReplay has finished.
void WaitForReplayPruning();
