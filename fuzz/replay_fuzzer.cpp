// A replay file: decoded, and whatever decodes stays within what a game can make and encodes to bytes that decode
// to the same replay.
#include <string_view>

#include "replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Replay replay;
    if (DecodeReplay(bytes, replay).empty()) {
        if (replay.input.size() > ReplayMostInputEvents || replay.outcome.frameCount > ReplayMostFrames) {
            __builtin_trap();
        }
        const std::string encoded = EncodeReplay(replay);
        Replay again;
        if (!DecodeReplay(encoded, again).empty() || EncodeReplay(again) != encoded) __builtin_trap();
    }
    return 0;
}
