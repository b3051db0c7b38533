// data/enemy.txt: every entry the reader fills has finite numbers and a picture inside the table.
#include <cmath>

#include "fuzz/memory_file.h"
#include "gameplay/stage_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    EnemyType types[EnemyTypeCount] = {};
    ReadEnemyTypes(file.get(), types);
    for (const EnemyType& type : types) {
        FUZZ_CHECK(std::isfinite(type.speed) && std::isfinite(type.turnRate));
        FUZZ_CHECK(IsTableIndex(type.picture, PicturePairCount));
    }
    return 0;
}
