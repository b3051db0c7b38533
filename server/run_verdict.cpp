#include "server/run_verdict.h"

#include "replay/replay.h"

RunVerdict VerdictOnCheck(const GameCheckOutcome& check, const std::string& bytes, const std::string& now) {
    RunVerdict verdict;
    verdict.verified = now;
    switch (check.result) {
    case GameCheckResult::Diverges: verdict.reason = "does not reproduce: " + check.lastLine; return verdict;
    case GameCheckResult::Unusable: verdict.reason = check.lastLine; return verdict;
    case GameCheckResult::Failed: verdict.reason = "verification failed"; return verdict;
    case GameCheckResult::Reproduces: break;
    }
    Replay replay;
    if (const std::string why = DecodeReplay(bytes, replay); !why.empty()) {
        verdict.reason = why;
        return verdict;
    }
    verdict.status = RunStatus::Verified;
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
        verdict.reason = "not a whole game";
    }
    return verdict;
}
