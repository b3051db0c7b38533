#include "server/run_verdict.h"

#include <algorithm>

#include "replay/replay.h"
#include "server/hex_digest.h"

namespace {

void AppendLittleEndian(std::string& bytes, uint64_t value, int size) {
    for (int at = 0; at < size; ++at) bytes.push_back(static_cast<char>(value >> (8 * at)));
}

// What the re-play proved of the game itself: each stage's time and the play state every ReplayCheckpointFrames
// frames until the last ranked stage was cleared. The game version, the raw input and the random state are left
// out: a copy can change them where play never reads them. So are the checkpoints after that clear: the results
// and the name entry are not the game. So is the file's list of data files, which only states what it was
// recorded on: the check refuses a listed file that differs from the server's own and plays every run on the
// server's own data, so every run it verifies was played on the same data, however its list reads.
std::string PlayDigest(const Replay& replay, const std::vector<uint32_t>& clearFrames) {
    std::string proven;
    uint32_t lastRankedClear = 0;
    for (size_t at = 0; at < replay.outcome.cleared.size(); ++at) {
        const ReplayClearedStage& cleared = replay.outcome.cleared[at];
        AppendLittleEndian(proven, static_cast<uint32_t>(cleared.stage), 4);
        AppendLittleEndian(proven, static_cast<uint32_t>(cleared.frames), 4);
        if (cleared.stage >= 1 && cleared.stage <= RankedStageCount && at < clearFrames.size()) {
            lastRankedClear = clearFrames[at];
        }
    }
    const size_t checkpoints = std::min<size_t>(replay.checkpoints.size(), lastRankedClear / ReplayCheckpointFrames);
    for (size_t at = 0; at < checkpoints; ++at) AppendLittleEndian(proven, replay.checkpoints[at], 4);
    return HexDigest(proven);
}

}  // namespace

RunVerdict VerdictOnCheck(const GameCheckOutcome& check, const std::string& bytes, const std::string& now) {
    RunVerdict verdict;
    verdict.verified = now;
    switch (check.result) {
    // A check that said nothing about the run is no verdict: the workers leave such a run pending.
    case GameCheckResult::Diverges:
    case GameCheckResult::Unusable:
    case GameCheckResult::OverLimit:
    case GameCheckResult::NotChecked: verdict.reason = check.reason; return verdict;
    case GameCheckResult::Reproduces: break;
    }
    Replay replay;
    if (const std::string why = DecodeReplay(bytes, replay); !why.empty()) {
        verdict.reason = why;
        return verdict;
    }
    // The check prints a line for each stage it clears, as the replay recorded them; a check that printed other
    // clears has not proven this replay's.
    if (check.clearFrames.size() != replay.outcome.cleared.size()) {
        verdict.reason = "verification failed";
        return verdict;
    }
    verdict.status = RunStatus::Verified;
    verdict.playDigest = PlayDigest(replay, check.clearFrames);
    verdict.clearFrames = check.clearFrames;
    int total = 0;
    for (const ReplayClearedStage& cleared : replay.outcome.cleared) {
        if (cleared.stage < 1 || cleared.stage > RankedStageCount) continue;
        verdict.stageFrames[cleared.stage - 1] = cleared.frames;
        total += cleared.frames;
    }
    const bool wholeGame = replay.stage == 1 && !replay.practice &&
                           replay.outcome.ending == ReplayEnding::AllCleared &&
                           verdict.stageFrames[0] && verdict.stageFrames[1] && verdict.stageFrames[2];
    if (wholeGame) {
        verdict.totalFrames = total;
    } else {
        verdict.reason = NotWholeGameReason;
    }
    return verdict;
}
