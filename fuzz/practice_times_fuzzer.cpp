// practice.txt: four bests, each a time of at least one frame or none.
#include "fuzz/memory_file.h"
#include "scene_services/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    for (int best : ReadPracticeBests(file.get())) FUZZ_CHECK(best == NoPracticeTime || best >= 1);
    return 0;
}
