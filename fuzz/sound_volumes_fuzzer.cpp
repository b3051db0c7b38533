// soundvol.txt: two percents, each turned into the kit's volume as the scenes do.
#include "fuzz/memory_file.h"
#include "kit/kit.h"
#include "scene_services/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    int percents[2] = {DefaultVolumePercent, DefaultVolumePercent};
    ReadCommaSeparated(file.get(), percents, 2);
    for (int percent : percents) {
        const int volume = KitVolume(percent);
        FUZZ_CHECK(volume >= 0 && volume <= SndFullVolume);
    }
    return 0;
}
