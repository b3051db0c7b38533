/*
 * Stores each replay under a name that carries what the listing later needs: a 64-bit hash of the
 * bytes, a dash and the ranking name. No index is kept, so the listing takes names apart by
 * position and must accept exactly the shape the storing side writes.
 */
#include "scene_services/run_outbox.h"

#include <algorithm>
#include <cstdio>

#include "os/paths.h"
#include "scene_services/server_protocol.h"
#include "units/state_digest.h"

namespace {

constexpr const char* RunExtension = ".flr";
constexpr size_t DigestDigits = 16;
// "<digest>-<NAME>.flr"
constexpr size_t RunFileNameLength = DigestDigits + 1 + RankingNameLetters + 4;

bool IsHexDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

bool PutRunInOutbox(const std::string& replayBytes, const std::string& name) {
    if (!IsRankingName(name)) return false;
    char digest[DigestDigits + 1];
    // Padded to 16 digits, so the dash and the name always sit at the same index. Only the bytes
    // are hashed: the same run under another name is a second file.
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(Fnv1a64(replayBytes.data(), replayBytes.size())));
    const std::string fileName = std::string(digest) + "-" + name + RunExtension;
    const NewUserFile made = CreateUserFile(std::string(OutboxFolder) + "/" + fileName, replayBytes,
                                            "the run is not sent to the world ranking");
    return made != NewUserFile::Failed;
}

std::vector<OutboxRun> RunsInOutbox(const std::string& folderPath) {
    std::vector<std::string> names = FilesInFolder(folderPath);
    std::sort(names.begin(), names.end());
    std::vector<OutboxRun> runs;
    for (const std::string& fileName : names) {
        // The length, 16 + 1 + 3 + 4 = 24, is tested first, which keeps the index and the cuts
        // after it in range.
        if (fileName.size() != RunFileNameLength || !fileName.ends_with(RunExtension) ||
            fileName[DigestDigits] != '-' || !IsHexDigits(fileName.substr(0, DigestDigits))) {
            continue;
        }
        const std::string name = fileName.substr(DigestDigits + 1, RankingNameLetters);
        if (IsRankingName(name)) runs.push_back({folderPath + "/" + fileName, name});
    }
    return runs;
}
