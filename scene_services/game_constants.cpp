#include "scene_services/game_constants.h"

#include <cstdio>
#include <initializer_list>

#include "units/player.h"
#include "units/unit.h"

#ifndef FLOEWARD_VERSION
#define FLOEWARD_VERSION "0"
#endif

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

std::vector<std::string> PlayDataFiles() {
    std::vector<std::string> names(StageScriptPaths, StageScriptPaths + StageCount);
    for (const char* name : {EnemyTypesPath, PicturesPath, EvolutionTablePath}) names.push_back(name);
    return names;
}

const char* GameVersion() { return FLOEWARD_VERSION; }
