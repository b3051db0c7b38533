#include "scene_services/game_constants.h"

#include "units/unit.h"

int StageTimeHundredths(int frames) {
    constexpr double HundredthsPerSecond = 100.0;
    return TruncToInt(frames / FrameRate * HundredthsPerSecond);
}
