#include "replay/replay_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "scene_services/ranking_file.h"
#include "os/paths.h"

namespace {

// Games of one second on one folder that get names of their own; past that a replay is not kept.
constexpr int MostReplaysInOneSecond = 1000;
constexpr size_t DateDigits = 8;
constexpr size_t TimeDigits = 6;
constexpr size_t MostNumberDigits = 9;  // fits an int

bool FitsFileName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

bool AllDigits(const std::string& text, size_t fewest, size_t most) {
    return text.size() >= fewest && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> SplitAtDashes(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '-') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The local moment of "YYYYmmdd" and "HHMMSS"; nothing when they are not digits.
std::optional<std::time_t> MomentOf(const std::string& date, const std::string& time) {
    if (!AllDigits(date, DateDigits, DateDigits) || !AllDigits(time, TimeDigits, TimeDigits)) return std::nullopt;
    std::tm local{};
    local.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    local.tm_mon = std::stoi(date.substr(4, 2)) - 1;
    local.tm_mday = std::stoi(date.substr(6, 2));
    local.tm_hour = std::stoi(time.substr(0, 2));
    local.tm_min = std::stoi(time.substr(2, 2));
    local.tm_sec = std::stoi(time.substr(4, 2));
    local.tm_isdst = -1;
    return std::mktime(&local);
}

bool RowStands(const RankingRows& rows, const RankingRowName& row) {
    for (int at = 0; at < RankingRowCount; ++at) {
        if (rows.names[at] == row.name && rows.times[at] == row.frames) return true;
    }
    return false;
}

// Newer is greater: the moment, then the count within its second.
std::pair<std::time_t, int> Age(const SavedReplayName& name) { return {name.startedAt, name.count}; }

// Runs off the game's thread on what it was given, reading nothing the game keeps.
void LetGoOfOldReplays(const std::string& folderPath, const SavedReplayName& justSaved, const RankingRows& rows) {
    std::vector<std::pair<SavedReplayName, std::string>> older;
    for (const std::string& fileName : FilesInFolder(folderPath)) {
        const std::optional<SavedReplayName> name = ParseReplayFileName(fileName);
        if (name && Age(*name) < Age(justSaved)) older.emplace_back(*name, fileName);
    }
    // The one just saved is the newest of those kept.
    const size_t keptOlder = KeptNewestReplays - 1;
    if (older.size() <= keptOlder) return;
    std::sort(older.begin(), older.end(), [](const auto& a, const auto& b) { return Age(a.first) > Age(b.first); });
    for (size_t at = keptOlder; at < older.size(); ++at) {
        const std::optional<RankingRowName>& row = older[at].first.ranking;
        if (row && RowStands(rows, *row)) continue;
        RemoveFileAt(folderPath + "/" + older[at].second);
    }
}

// The letting go in flight; it is waited for before the next starts and at the program's end, where leaving it
// cut off would be harmless anyway (each removal is whole or not done).
struct PruningThread {
    std::thread thread;
    ~PruningThread() { Wait(); }
    void Wait() {
        if (thread.joinable()) thread.join();
    }
};
PruningThread pruning;

}  // namespace

std::optional<RankingRowName> RankingRowOf(int totalFrames, int characterValue, const char* letters) {
    const RankingRows rows = ReadRankingFile();
    const std::string name(letters, strnlen(letters, RankingNameLength));
    for (int at = 0; at < RankingRowCount; ++at) {
        if (rows.times[at] == totalFrames && rows.characterValues[at] == characterValue && rows.names[at] == name &&
            FitsFileName(name)) {
            return RankingRowName{name, totalFrames};
        }
    }
    return std::nullopt;
}

std::string ReplayFileName(const SavedReplayName& name) {
    char moment[32] = "00000000-000000";
    std::tm local{};
    if (localtime_r(&name.startedAt, &local) != nullptr) std::strftime(moment, sizeof moment, "%Y%m%d-%H%M%S", &local);
    std::string fileName = std::string(moment) + "-" + std::to_string(name.stage);
    if (name.count > 1) fileName += "-" + std::to_string(name.count);
    if (name.ranking) fileName += "-" + name.ranking->name + "-" + std::to_string(name.ranking->frames);
    return fileName + ReplayExtension;
}

// Strict: the name must be exactly what ReplayFileName makes of what it says, so a name merely alike (another
// program's, a player's, a date that does not exist) is never taken for the game's own.
std::optional<SavedReplayName> ParseReplayFileName(const std::string& fileName) {
    const std::string extension = ReplayExtension;
    if (fileName.size() <= extension.size() || !fileName.ends_with(extension)) return std::nullopt;
    const std::vector<std::string> parts = SplitAtDashes(fileName.substr(0, fileName.size() - extension.size()));
    constexpr size_t PlainParts = 3;  // date, time, stage
    constexpr size_t RowParts = 2;    // name, frames
    const size_t extra = parts.size() - PlainParts;
    if (parts.size() < PlainParts || extra > 1 + RowParts) return std::nullopt;
    const bool counted = extra % RowParts == 1;
    const bool ranked = extra >= RowParts;
    const std::optional<std::time_t> moment = MomentOf(parts[0], parts[1]);
    if (!moment || !AllDigits(parts[2], 1, MostNumberDigits)) return std::nullopt;
    SavedReplayName name;
    name.startedAt = *moment;
    name.stage = std::stoi(parts[2]);
    if (counted) {
        if (!AllDigits(parts[3], 1, MostNumberDigits)) return std::nullopt;
        name.count = std::stoi(parts[3]);
    }
    if (ranked) {
        const std::string& letters = parts[parts.size() - 2];
        const std::string& frames = parts.back();
        if (!FitsFileName(letters) || letters.size() > RankingNameLength || !AllDigits(frames, 1, MostNumberDigits)) {
            return std::nullopt;
        }
        name.ranking = RankingRowName{letters, std::stoi(frames)};
    }
    if (ReplayFileName(name) != fileName) return std::nullopt;
    return name;
}

void SaveReplay(const std::string& bytes, const SavedReplayName& name) {
    SavedReplayName saved = name;
    for (saved.count = 1; saved.count <= MostReplaysInOneSecond; ++saved.count) {
        const NewUserFile made =
            CreateUserFile(std::string(ReplayFolder) + "/" + ReplayFileName(saved), bytes, GameNotRecorded);
        if (made == NewUserFile::Failed) return;
        if (made == NewUserFile::Saved) break;
    }
    if (saved.count > MostReplaysInOneSecond || UserFilesKeptUnchanged()) return;
    pruning.Wait();
    pruning.thread = std::thread(LetGoOfOldReplays, UserFilePath(ReplayFolder), saved, ReadRankingFile());
}

void WaitForReplayPruning() { pruning.Wait(); }
