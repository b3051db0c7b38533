#include "replay/replay_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <vector>

#include "menus/ranking_file.h"
#include "os/paths.h"

namespace {

bool FitsFileName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

bool IsReplay(const std::string& fileName) {
    const std::string extension = ReplayExtension;
    return fileName.size() > extension.size() && fileName.ends_with(extension);
}

// The ranking row a file name carries after its date, time and stage, if any.
std::optional<RankingRowName> RowOfFileName(const std::string& fileName) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : fileName.substr(0, fileName.size() - std::strlen(ReplayExtension))) {
        if (c == '-') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    constexpr size_t RankedParts = 5;
    if (parts.size() != RankedParts || parts[4].empty() ||
        !std::all_of(parts[4].begin(), parts[4].end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        parts[4].size() > 9) {
        return std::nullopt;
    }
    return RankingRowName{parts[3], std::stoi(parts[4])};
}

bool RowStands(const RankingRows& rows, const RankingRowName& row) {
    for (int at = 0; at < RankingRowCount; ++at) {
        if (rows.names[at] == row.name && rows.times[at] == row.frames) return true;
    }
    return false;
}

// The newest first: names begin with the date and time.
void LetGoOfOldReplays() {
    std::vector<std::string> names = ListUserFolder(ReplayFolder);
    std::erase_if(names, [](const std::string& name) { return !IsReplay(name); });
    if (names.size() <= static_cast<size_t>(KeptNewestReplays)) return;
    std::sort(names.begin(), names.end(), std::greater<>());
    const RankingRows rows = ReadRankingFile();
    for (size_t at = KeptNewestReplays; at < names.size(); ++at) {
        const std::optional<RankingRowName> row = RowOfFileName(names[at]);
        if (row && RowStands(rows, *row)) continue;
        RemoveUserFile(std::string(ReplayFolder) + "/" + names[at]);
    }
}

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
    if (name.ranking) fileName += "-" + name.ranking->name + "-" + std::to_string(name.ranking->frames);
    return fileName + ReplayExtension;
}

void SaveReplay(const std::string& bytes, const SavedReplayName& name) {
    if (!WriteUserFile(std::string(ReplayFolder) + "/" + ReplayFileName(name), bytes)) return;
    LetGoOfOldReplays();
}
