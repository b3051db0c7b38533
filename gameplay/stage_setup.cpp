#include <cctype>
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

// "%d,%s" with the name bounded: one character more than a name may have, so that a longer one shows up
// as filling the buffer. The width in the pattern must match PictureBaseNameLimit + 1.
constexpr const char* PictureLinePattern = "%d,%502s";
static_assert(PictureBaseNameLimit + 1 == 502, "PictureLinePattern's width follows the base name limit");

void SkipRestOfWord(FILE* file) {
    int c = std::fgetc(file);
    while (c != EOF && !std::isspace(c)) c = std::fgetc(file);
}

}  // namespace

void GameActScene::LoadEnemyTypes() {
    std::memset(enemyTypes, 0, sizeof enemyTypes);
    FILE* file = OpenGameFile(EnemyTypesPath, "r");
    if (file == nullptr) return;
    int number = 0;
    EnemyType type{};
    while (std::fscanf(file, "%d,%d,%lf,%lf,%d,%d,%d", &number, &type.hp, &type.speed, &type.turnRate,
                       &type.pattern, &type.aimed, &type.picture) == 7) {
        // A type or picture number outside the tables would reach past them later: such a line is skipped.
        if (!IsTableIndex(number, EnemyTypeCount) || !IsTableIndex(type.picture, PicturePairCount)) continue;
        enemyTypes[number] = type;
    }
    std::fclose(file);
}

void GameActScene::LoadPictures() {
    for (PicturePair& pair : pictures) pair = PicturePair{NoPicture, NoPicture};
    FILE* file = OpenGameFile(PicturesPath, "r");
    if (file == nullptr) return;
    int number = 0;
    char baseName[PictureBaseNameLimit + 2];
    while (std::fscanf(file, PictureLinePattern, &number, baseName) == 2) {
        if (std::strlen(baseName) > static_cast<size_t>(PictureBaseNameLimit)) {
            // Too long for a path: the rest of this name is passed over and the line skipped.
            SkipRestOfWord(file);
            continue;
        }
        if (!IsTableIndex(number, PicturePairCount)) continue;
        // A number listed again takes the later line; the pictures of the earlier one are let go.
        GfxFreeImage(pictures[number].first, 0);
        GfxFreeImage(pictures[number].second, 0);
        char path[PicturePathSize];
        std::snprintf(path, sizeof path, "img/%s_1.png", baseName);
        pictures[number].first = GfxLoadImage(path, 0);
        std::snprintf(path, sizeof path, "img/%s_2.png", baseName);
        pictures[number].second = GfxLoadImage(path, 0);
    }
    std::fclose(file);
}

void GameActScene::LoadStageScript(FILE* file) {
    int rows = 0;
    while (rows < ScriptRowLimit) {
        ScriptRow& row = script[rows];
        if (std::fscanf(file, "%d,%d,%d,%d,%d,%d", &row.time, &row.type, &row.side, &row.x, &row.y, &row.angle) !=
            6) {
            // A half-read line is not part of the script.
            row = ScriptRow{};
            break;
        }
        ++rows;
    }
    script[rows].time = ScriptEndTime;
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

int StageTimeHundredths(int frames) {
    constexpr double HundredthsPerSecond = 100.0;
    return TruncToInt(frames / FrameRate * HundredthsPerSecond);
}
