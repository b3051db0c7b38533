#pragma once
// Where recorded games are kept: the per-user folder "replays", one file a game, named
// "<date>-<time>-<stage>.flr" after the moment it started. The 50 newest are kept; an older one stays as long as
// it is named after a row of the ranking that still stands ("<date>-<time>-<stage>-<name>-<frames>.flr"), so the
// runs of the ranking can always be watched again. Two games started in the same second share a name: the later
// replaces the earlier, which can only have been left within its first second.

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
};

// The row of the ranking file with this total time, character value and name, if it stands there now and its
// name can be part of a file name (letters and digits).
std::optional<RankingRowName> RankingRowOf(int totalFrames, int characterValue, const char* letters);

// The replay's file name in the folder.
std::string ReplayFileName(const SavedReplayName& name);
// Writes the replay into the folder, then lets go of the replays beyond the kept ones.
void SaveReplay(const std::string& bytes, const SavedReplayName& name);
