// data/evolution.txt through the player's reader.
#include "fuzz/memory_file.h"
#include "units/player.h"

// Checks no row afterwards: an input fails only if the reader itself crashes, hangs or trips a
// sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    EvolutionRow table[EvolutionRowCount];
    ReadEvolutionTable(file.get(), table);
    return 0;
}
