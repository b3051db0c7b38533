// rank.txt: five rows in time order, each name at most three characters, and an entry goes in as the
// name entry puts it.
#include <climits>
#include <cstring>

#include "fuzz/memory_file.h"
#include "scene_services/ranking_file.h"
#include "scene_services/time_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    RankingRows rows = ReadRanking(file.get());
    for (int row = 0; row < RankingRowCount; ++row) {
        FUZZ_CHECK(std::strlen(rows.names[row]) <= static_cast<size_t>(RankingNameLength));
        if (row > 0) FUZZ_CHECK(rows.times[row - 1] <= rows.times[row]);
        RankingTimeText(rows.times[row]);
    }
    const char letters[RankingNameLength] = {'A', 'B', 'C'};
    InsertRankingRow(rows, rows.times[0] == INT_MIN ? INT_MIN : rows.times[0] - 1, letters, 0);
    return 0;
}
