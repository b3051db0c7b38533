// The kit's MP3 decoder from memory, and the conversion to the mixer's format it feeds.
#include "kit/sound_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedAudio audio;
    std::string why;
    if (DecodeMp3(data, size, audio, why)) ToMixFormat(audio);
    return 0;
}
