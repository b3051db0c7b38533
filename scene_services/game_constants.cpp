/*
 * Builds the list of play data files from the path constants and gives the version string compiled
 * in, "0" when the build defines none.
 */
#include "scene_services/game_constants.h"

#include <initializer_list>

#include "units/player.h"

#ifndef FLOEWARD_VERSION
#define FLOEWARD_VERSION "0"
#endif

std::vector<std::string> PlayDataFiles() {
    std::vector<std::string> names(StageScriptPaths, StageScriptPaths + StageCount);
    for (const char* name : {EnemyTypesPath, PicturesPath, EvolutionTablePath}) names.push_back(name);
    return names;
}

const char* GameVersion() { return FLOEWARD_VERSION; }
