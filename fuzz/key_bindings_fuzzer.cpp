// keycon.txt and keyboard.txt: comma-separated pad buttons and keys, read by one reader; the keyboard's are
// then checked as the game checks them before use.
#include "fuzz/memory_file.h"
#include "scene_services/input.h"
#include "scene_services/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OpenFile file = OpenBytes(data, size);
    if (!file) return 0;
    int pad[PadBindingCount] = {};
    FUZZ_CHECK(ReadCommaSeparated(file.get(), pad, PadBindingCount) <= PadBindingCount);
    std::rewind(file.get());
    KeyBindingTable keys{};
    if (ReadCommaSeparated(file.get(), keys.data(), KeyBindingCount) == KeyBindingCount) KeyBindingsUsable(keys);
    return 0;
}
