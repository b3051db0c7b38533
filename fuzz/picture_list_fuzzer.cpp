// data/pictures.txt: every name the reader keeps builds a path that fits the game's buffer.
#include "fuzz/memory_file.h"
#include "gameplay/stage_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    PictureNames names;
    ReadPictureNames(file.get(), names);
    for (const std::string& name : names) FUZZ_CHECK(name.size() <= static_cast<size_t>(PictureBaseNameLimit));
    return 0;
}
