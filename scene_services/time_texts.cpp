/*
 * Turns frame counts into the seconds the screens show, truncated for a stage's time and rounded
 * for the ranking: 100 frames give "1.66 s" and " 1.67".
 */
#include "scene_services/time_texts.h"

#include <cstdio>

#include "scene_services/game_constants.h"
#include "units/unit.h"

namespace {

constexpr const char* EmptyTimeText = "--.--";
constexpr int TimeTextCapacity = 32;

}  // namespace

int StageTimeHundredths(int frames) {
    constexpr double HundredthsPerSecond = 100.0;
    return TruncToInt(frames / FrameRate * HundredthsPerSecond);
}

std::string StageTimeText(int frames) {
    const int hundredths = StageTimeHundredths(frames);
    char text[TimeTextCapacity];
    // 605 frames are 1008 hundredths; %02d keeps the zero in "10.08 s".
    std::snprintf(text, sizeof text, "%d.%02d s", hundredths / 100, hundredths % 100);
    return text;
}

std::string RankingTimeText(int frames) {
    // Tested before the division, which would show INT_MAX as a real time.
    if (frames == EmptyRankingTime) return EmptyTimeText;
    char text[TimeTextCapacity];
    std::snprintf(text, sizeof text, "%5.2f", frames / FrameRate);
    return text;
}
