#pragma once
// The SQL of the stage boards, one pair of queries (the board's players counted, a page of its rows) per stage,
// made once from the stage's column name: a stage outside 1 to RankedStageCount names no column and is refused.

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "server/store.h"

class StageBoardQueries {
public:
    using Queries = std::pair<std::string, std::string>;  // the players counted, a page of rows
    // `make` writes a stage's queries from its column ("stage2_frames").
    explicit StageBoardQueries(const std::function<Queries(const std::string& frames)>& make) {
        for (int stage = 1; stage <= RankedStageCount; ++stage) {
            queries_[stage - 1] = make("stage" + std::to_string(stage) + "_frames");
        }
    }
    const Queries& Of(int stage) const {
        if (stage < 1 || stage > RankedStageCount) throw std::out_of_range("no board of stage " + std::to_string(stage));
        return queries_[stage - 1];
    }

private:
    std::array<Queries, RankedStageCount> queries_;
};
