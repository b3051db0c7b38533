#pragma once
// The SQL of the stage boards, the same for both stores but for how they spell a player and a value: one pair of
// queries (the board's players counted, a page of its rows) per stage, made once from the stage's column name; a
// stage outside 1 to RankedStageCount names no column and is refused.
//
// A page is read in two steps: each player's first run in the stage's order, from the stage's index alone (its
// columns are all the step reads), sorted and cut to the page; then the page's few rows read whole. Reading every
// ranked run whole to keep one per player took three times as long (SQLite, 100,000 runs of 20,000 players: 320
// ms against 113, on a busy machine).

#include <array>
#include <stdexcept>
#include <string>

#include "server/store.h"

class StageBoardQueries {
public:
    struct Queries {
        std::string players;  // the board's players counted: play version value 1
        std::string rows;     // a page of its rows: play version value 1, LIMIT value 2, OFFSET value 3
    };
    // `player` is the SQL of a run's player (its key, or the run itself for a run of no key), as the stages'
    // indexes have it; `value` is how the store's SQL names a bound value before its number ('?' or '$').
    StageBoardQueries(const std::string& player, char value) {
        const std::string version = value + std::string("1");
        const std::string ranked = "status = 'verified' AND total_frames IS NOT NULL AND play_version = " + version;
        for (int stage = 1; stage <= RankedStageCount; ++stage) {
            const std::string frames = "stage" + std::to_string(stage) + "_frames";
            queries_[stage - 1] = {
                "SELECT count(DISTINCT " + player + ") FROM runs WHERE " + ranked,
                "WITH best AS MATERIALIZED ("
                "  SELECT id, frames, submitted FROM ("
                "    SELECT id, " + frames + " AS frames, submitted, row_number() OVER (PARTITION BY " + player +
                    " ORDER BY " + frames + ", submitted, id) AS nth FROM runs WHERE " + ranked + ") AS each_run"
                "  WHERE nth = 1 ORDER BY frames, submitted, id LIMIT " + value + "2 OFFSET " + value + "3) "
                "SELECT runs.id, name, stage1_frames, stage2_frames, stage3_frames, total_frames, runs.submitted "
                "FROM best JOIN runs ON runs.id = best.id ORDER BY best.frames, best.submitted, best.id"};
        }
    }
    const Queries& Of(int stage) const {
        if (stage < 1 || stage > RankedStageCount) throw std::out_of_range("no board of stage " + std::to_string(stage));
        return queries_[stage - 1];
    }

private:
    std::array<Queries, RankedStageCount> queries_;
};
