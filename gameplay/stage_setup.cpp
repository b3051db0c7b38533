#include <cstdio>
#include <cstring>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "os/paths.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

// Frames of protection the penguins get at the start of every stage.
constexpr int StageStartInvincibility = 30;

}  // namespace

void GameActScene::LoadEnemyTypes() {
    std::memset(enemyTypes, 0, sizeof enemyTypes);
    FILE* file = OpenGameFile(EnemyTypesPath, "r");
    if (file == nullptr) return;
    ReadEnemyTypes(file, enemyTypes);
    std::fclose(file);
}

void GameActScene::LoadPictures() {
    for (PicturePair& pair : pictures) {
        GfxFreeImage(pair.first, 0);
        GfxFreeImage(pair.second, 0);
        pair = PicturePair{NoPicture, NoPicture};
    }
    FILE* file = OpenGameFile(PicturesPath, "r");
    if (file == nullptr) return;
    PictureNames names;
    ReadPictureNames(file, names);
    std::fclose(file);
    for (int number = 0; number < PicturePairCount; ++number) {
        if (names[number].empty()) continue;
        char path[PicturePathSize];
        std::snprintf(path, sizeof path, "img/%s_1.png", names[number].c_str());
        pictures[number].first = GfxLoadImage(path, 0);
        std::snprintf(path, sizeof path, "img/%s_2.png", names[number].c_str());
        pictures[number].second = GfxLoadImage(path, 0);
    }
}

void GameActScene::LoadStageScript(FILE* file) {
    ReadStageScript(file, script);
    std::fclose(file);
}

void GameActScene::ClearUnits() {
    for (int slot = 0; slot < UnitSlotCount; ++slot) {
        DeleteAndClear(rocks[slot]);
        DeleteAndClear(enemies[slot]);
        DeleteAndClear(effects[slot]);
    }
    DeleteAndClear(rightBoss);
    DeleteAndClear(leftBoss);
}

void GameActScene::StartStage(int stage) {
    ClearUnits();
    rightRockCooldown = 0;
    leftRockCooldown = 0;
    attackShowTimer = 0;
    bossFight = false;
    stageCleared = false;
    frameCounter = 0;
    clearCounter = 0;
    std::memset(script, 0, sizeof script);
    // A stage without a file is an empty script: the end marker in row 0, rocks still fall, it never ends.
    FILE* file = IsTableIndex(stage, StageCount) ? OpenGameFile(StageScriptPaths[stage], "r") : nullptr;
    if (file != nullptr) {
        LoadStageScript(file);
    } else {
        script[0].time = ScriptEndTime;
    }
    scriptCursor = 0;
    player->ReturnToStart();
    player->invincibleTimer = StageStartInvincibility;
    SndPlay(stageMusic, SndPlayLoop, 1);
}
