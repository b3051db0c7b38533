/*
 * Turns a replay into the stage times a new run is raced against. BestRunReference goes from the
 * first ranking row to its listed replay, reads that file and passes the recorded outcome to
 * WholeGameReference, which accepts it only as a complete game.
 */
#include "replay/best_run.h"

#include <cstdio>
#include <new>
#include <string>

#include "replay/replay_file.h"
#include "replay/replay_listing.h"
#include "scene_services/ranking_file.h"
#include "scene_services/time_texts.h"

std::optional<RaceReference> WholeGameReference(const Replay& replay, const ReplayOutcome& outcome) {
    if (replay.playVersion != PlayVersion || replay.stage != FirstStage || replay.practice) return std::nullopt;
    const auto& cleared = outcome.cleared;
    // The length is checked first, so the loop below can index the list without running past its
    // end.
    if (outcome.ending != ReplayEnding::AllCleared || cleared.size() != RecordedStageCount) {
        return std::nullopt;
    }
    RaceReference reference;
    for (int at = 0; at < RecordedStageCount; ++at) {
        const ReplayClearedStage& stage = cleared[static_cast<size_t>(at)];
        // The right count is not enough: a list that repeats or swaps stages fails here, as entry
        // 0 must be FirstStage, entry 1 FirstStage + 1 and so on.
        if (stage.stage != FirstStage + at || stage.frames < 1) return std::nullopt;
        reference.stageFrames[static_cast<size_t>(at)] = stage.frames;
    }
    return reference;
}

std::optional<RaceReference> BestRunReference() {
    const RankingRows rows = ReadRankingFile();
    if (rows.times[0] == EmptyRankingTime) return std::nullopt;
    const std::optional<ListedReplay> listed = ReplayOfRankingRow(rows.names[0], rows.times[0]);
    if (!listed) return std::nullopt;
    Replay replay;
    std::string problem;
    // A replay that does not fit in memory costs only the splits, reported like any other read
    // problem.
    try {
        problem = ReadReplay(ListedReplayPath(*listed), replay);
    } catch (const std::bad_alloc&) {
        problem = "too large to read";
    }
    std::optional<RaceReference> reference;
    if (problem.empty()) reference = WholeGameReference(replay, replay.outcome);
    if (problem.empty() && !reference) problem = "not a whole game";
    if (!reference) {
        std::fprintf(stderr, "floeward: no splits against the best run (%s): %s\n", listed->fileName.c_str(),
                     problem.c_str());
    }
    return reference;
}
