/*
 * Lists the player's replays and finds out in the background what each one holds. ListReplays
 * works from file names alone; opening and decoding is left to SummariseReplay, which
 * ReplaySummaries runs path by path on its thread. That thread and its readers share summaries_
 * and readCount_ under mutex_, while stopping_ is an atomic flag looked at between files. Callers
 * ask Get by a path's index in the constructor's vector.
 */
#include "replay/replay_listing.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "os/language.h"
#include "os/paths.h"
#include "replay/replay_file.h"

namespace {

bool IsReplayFile(const std::string& fileName) {
    const std::string extension = ReplayExtension;
    return fileName.size() > extension.size() && fileName.ends_with(extension);
}

// Newer first: the moment, then the count within its second; names the game did not make last.
bool ListedBefore(const ListedReplay& a, const ListedReplay& b) {
    if (a.name.has_value() != b.name.has_value()) return a.name.has_value();
    if (!a.name) return a.fileName < b.fileName;
    if (a.name->startedAt != b.name->startedAt) return a.name->startedAt > b.name->startedAt;
    if (a.name->count != b.name->count) return a.name->count > b.name->count;
    return a.fileName < b.fileName;
}

}  // namespace

std::vector<ListedReplay> ListReplays() {
    std::vector<ListedReplay> listed;
    for (const std::string& fileName : ListUserFolder(ReplayFolder)) {
        if (IsReplayFile(fileName)) listed.push_back({fileName, ParseReplayFileName(fileName)});
    }
    std::sort(listed.begin(), listed.end(), ListedBefore);
    return listed;
}

std::optional<ListedReplay> ReplayOfRankingRow(const char* name, int frames) {
    for (ListedReplay& listed : ListReplays()) {
        if (listed.name && listed.name->ranking && listed.name->ranking->name == name &&
            listed.name->ranking->frames == frames) {
            return std::move(listed);
        }
    }
    return std::nullopt;
}

std::string ListedReplayPath(const ListedReplay& listed) {
    return UserFilePath(std::string(ReplayFolder) + "/" + listed.fileName);
}

ReplaySummary SummariseReplay(const std::string& path) {
    ReplaySummary summary;
    try {
        Replay replay;
        // Passing true keeps another play version out of problem, so that WatchRefusal can name it
        // in the player's language; differing data files are still reported here.
        summary.problem = ReadReplay(path, replay, true);
        summary.playVersion = replay.playVersion;
        summary.stage = replay.stage;
        // Counts outcome.cleared, so it has to come before outcome is moved out below.
        summary.lastStage = LastStageReached(replay);
        summary.practice = replay.practice;
        summary.outcome = std::move(replay.outcome);
    } catch (const std::bad_alloc&) {
        // An exception leaving the thread's function would end the program, so running out of
        // memory becomes this one file's problem.
        summary.problem = "out of memory";
    }
    return summary;
}

int LastStageReached(const Replay& replay) {
    if (replay.stage == PracticeStage || replay.practice) return replay.stage;
    const int cleared = static_cast<int>(replay.outcome.cleared.size());
    // Started at stage 1 with two cleared, a run reached stage 3; the cap matters when the last
    // stage itself was cleared.
    return std::min(replay.stage + cleared, RecordedStageCount);
}

std::string WatchRefusal(const std::string& problem, int playVersion) {
    if (!problem.empty() || playVersion == PlayVersion) return problem;
    char text[128];
    std::snprintf(text, sizeof text, Tr("プレイ版 %d で記録されています (このゲームはプレイ版 %d)"), playVersion,
                  PlayVersion);
    return text;
}

std::string PlayTimeText(uint32_t frames) {
    // Whole seconds, the rest dropped. Minutes run on past 59: 3725 seconds show as 62:05.
    const uint32_t seconds = frames / static_cast<uint32_t>(FrameRate);
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

// The thread starts in the initialiser list and uses the other members at once, so thread_ must
// stay the last one declared.
ReplaySummaries::ReplaySummaries(std::vector<std::string> paths)
    : paths_(std::move(paths)), summaries_(paths_.size()), thread_(&ReplaySummaries::ReadAll, this) {}

ReplaySummaries::~ReplaySummaries() {
    stopping_ = true;
    thread_.join();
}

std::optional<ReplaySummary> ReplaySummaries::Get(size_t index) const {
    const std::lock_guard lock(mutex_);
    return index < summaries_.size() ? summaries_[index] : std::nullopt;
}

void ReplaySummaries::WaitUntilAllRead() const {
    std::unique_lock lock(mutex_);
    allRead_.wait(lock, [this] { return readCount_ == paths_.size(); });
}

void ReplaySummaries::ReadAll() {
    for (size_t index = 0; index < paths_.size() && !stopping_; ++index) {
        ReplaySummary summary = SummariseReplay(paths_[index]);
        // Locked only to store the result, so a slow file does not keep Get waiting.
        const std::lock_guard lock(mutex_);
        summaries_[index] = std::move(summary);
        ++readCount_;
    }
    // Stopped or done, nothing more will come: whoever waits goes on.
    const std::lock_guard lock(mutex_);
    readCount_ = paths_.size();
    allRead_.notify_all();
}
