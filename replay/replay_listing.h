#pragma once
// The player's replays as the list shows them: the files of the per-user "replays" folder (replay_store.h), the
// game's own names newest first, and what each file holds of its run. Reading the files is left to a thread of
// its own (ReplaySummaries), so that a folder of fifty replays, or one huge damaged file, never holds up a frame.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay.h"
#include "replay/replay_store.h"
#include "scene_services/game_constants.h"

struct ListedReplay {
    std::string fileName;
    std::optional<SavedReplayName> name;  // nothing for a file of a name the game does not make
};

// What a replay's file says of its run, or why it cannot be watched.
struct ReplaySummary {
    // "" when the file is sound; otherwise a clause for one line, as ReadReplay gives it (any play version).
    std::string problem;
    int playVersion = PlayVersion;  // another one's run cannot be watched in this game either
    int stage = FirstStage;
    int lastStage = FirstStage;  // LastStageReached
    bool practice = false;
    ReplayOutcome outcome;
};

// The ".flr" files of the folder: the game's own names newest first, then any other name in name order.
std::vector<ListedReplay> ListReplays();
// The newest replay that carries the ranking row of `name` and `frames`, should two runs of one name have taken
// the same time.
std::optional<ListedReplay> ReplayOfRankingRow(const char* name, int frames);
// Where a listed replay is.
std::string ListedReplayPath(const ListedReplay& listed);
// Reads the whole file and checks it as watching it would (ReadReplay), its play version left to the summary's
// reader; any file is safe to give.
ReplaySummary SummariseReplay(const std::string& path);

// The last stage a run reached: the one it started at and each one it cleared (the training stage only repeats,
// a practice plays its one stage).
int LastStageReached(const Replay& replay);

// Why a replay cannot be watched, for the line after "cannot be watched: ", or "" when it can: the file's
// `problem`, or a play version other than this game's, named in the player's language.
std::string WatchRefusal(const std::string& problem, int playVersion);

// A run's length in frames as the list and the viewer show it, minutes and seconds: "12:05".
std::string PlayTimeText(uint32_t frames);

// Summaries of the replays at `paths`, read one after the other on a thread of its own, in that order.
class ReplaySummaries {
public:
    explicit ReplaySummaries(std::vector<std::string> paths);
    // Stops once the file being read is done.
    ~ReplaySummaries();
    ReplaySummaries(const ReplaySummaries&) = delete;
    ReplaySummaries& operator=(const ReplaySummaries&) = delete;

    // The summary of paths[index] once it is read.
    std::optional<ReplaySummary> Get(size_t index) const;
    // Returns when every file has been read (or the reading stopped). For tests.
    void WaitUntilAllRead() const;

private:
    void ReadAll();

    std::vector<std::string> paths_;
    mutable std::mutex mutex_;
    mutable std::condition_variable allRead_;
    std::vector<std::optional<ReplaySummary>> summaries_;
    size_t readCount_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};
