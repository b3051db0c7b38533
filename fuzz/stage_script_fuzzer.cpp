// data/stage*.txt through the action scene's script reader.
#include "fuzz/memory_file.h"
#include "gameplay/stage_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    static ScriptRow script[ScriptCapacity];
    ReadStageScript(file.get(), script);
    // The scan tests the bound before the row, so a table with no end mark leaves end at
    // ScriptCapacity instead of reading past it.
    int end = 0;
    while (end < ScriptCapacity && script[end].time != ScriptEndTime) ++end;
    FUZZ_CHECK(end <= ScriptRowLimit);
    return 0;
}
