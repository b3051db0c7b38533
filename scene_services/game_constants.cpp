#include "scene_services/game_constants.h"

#include <cstdio>

#include "units/unit.h"

int StageTimeHundredths(int frames) {
    constexpr double HundredthsPerSecond = 100.0;
    return TruncToInt(frames / FrameRate * HundredthsPerSecond);
}

std::string StageTimeText(int frames) {
    const int hundredths = StageTimeHundredths(frames);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d s", hundredths / 100, hundredths % 100);
    return text;
}
