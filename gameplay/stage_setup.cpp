/*
 * Loads and frees what the stage scene draws and plays, and sets the scene back for the first
 * frame of a stage. Loading and releasing walk the same table of paths and handle fields, so a
 * picture or sound added there is covered by both. The picture pairs stay outside that table,
 * since their file names come from a data file; they are freed on their own, before each reload
 * and at the end. Starting a stage empties the units, zeroes the counters and reads the script
 * before it touches the player, which must already exist.
 */
#include <array>
#include <cstdio>
#include <cstring>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "os/paths.h"
#include "scene_services/settings_files.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

// Frames of protection the penguins get at the start of every stage.
constexpr int StageStartInvincibility = 30;

enum AssetKind { Picture, Sound };

// A picture or sound the scene holds from its making to its end, and the field that keeps its handle.
struct Asset {
    const char* path;
    AssetKind kind;
    // Refers to the scene's own field, so storing through it fills the scene even when the row
    // itself is const; the rows must not outlive the scene.
    int& handle;
};

// Every such asset of the scene, in the order it loads them.
auto Assets(GameActScene& scene) {
    // The kind in a row picks both the loader and the way its handle is freed, so it must fit the
    // file; the array takes its length from the rows.
    return std::to_array<Asset>({
        {"img/penguin1.png", Picture, scene.penguinImages[0]},
        {"img/penguin2.png", Picture, scene.penguinImages[1]},
        {"img/penguin3.png", Picture, scene.penguinImages[2]},
        {"img/penguin4.png", Picture, scene.penguinImages[3]},
        {"img/penguin5.png", Picture, scene.penguinImages[4]},
        {"img/penguin6.png", Picture, scene.penguinImages[5]},
        {"img/penguin7.png", Picture, scene.penguinImages[6]},
        {"img/penguin8.png", Picture, scene.penguinImages[7]},
        {"img/penguin9.png", Picture, scene.penguinImages[8]},
        {"img/penguin10.png", Picture, scene.penguinImages[9]},
        {"img/back.png", Picture, scene.backImage},
        {"img/atack.png", Picture, scene.attackImage},
        {"img/attackEffect.png", Picture, scene.attackEffectImage},
        {"img/Boss_queenFish1.png", Picture, scene.queenFishImages[0]},
        {"img/Boss_queenFish2.png", Picture, scene.queenFishImages[1]},
        {"img/Boss_queenFish3.png", Picture, scene.queenFishImages[2]},
        {"img/Boss_killerWhale_1.png", Picture, scene.killerWhaleImages[0]},
        {"img/Boss_killerWhale_2.png", Picture, scene.killerWhaleImages[1]},
        {"img/Boss_killerWhale_3.png", Picture, scene.killerWhaleImages[2]},
        {"img/Boss_whale2.png", Picture, scene.whaleImages[0]},
        {"img/Boss_whale4.png", Picture, scene.whaleImages[1]},
        {"img/Boss_whale3.png", Picture, scene.whaleImages[2]},
        {"img/rock.png", Picture, scene.rockImage},
        {"sound/clear.mp3", Sound, scene.clearSound},
        {"sound/defeat.mp3", Sound, scene.defeatSound},
        {"sound/gaugemax.ogg", Sound, scene.gaugeFullSound},
        {"sound/ban.mp3", Sound, scene.hitSound},
        {"sound/stageloop.ogg", Sound, scene.stageMusic},
        {"img/button01.png", Picture, scene.formZeroOptionImages[0]},
        {"img/button02.png", Picture, scene.formZeroOptionImages[1]},
        {"img/button03.png", Picture, scene.formZeroOptionImages[2]},
        {"img/button11.png", Picture, scene.evolvedOptionImages[0][0]},
        {"img/button12.png", Picture, scene.evolvedOptionImages[0][1]},
        {"img/button21.png", Picture, scene.evolvedOptionImages[1][0]},
        {"img/button22.png", Picture, scene.evolvedOptionImages[1][1]},
        {"img/button31.png", Picture, scene.evolvedOptionImages[2][0]},
        {"img/button32.png", Picture, scene.evolvedOptionImages[2][1]},
        {"img/buttonwaku.png", Picture, scene.optionFrameImage},
        {"img/black.png", Picture, scene.clearBackdropImage},
        {"img/layout.png", Picture, scene.layoutImage},
        {"img/moji1.png", Picture, scene.clearCaptionImage},
        {"img/moji2.png", Picture, scene.digitsImage},
    });
}

// Each leaves the field holding nothing; freeing a field that holds nothing does nothing.
void FreePicture(int& picture) {
    GfxFreeImage(picture, 0);
    picture = NoPicture;
}

void FreeSound(int& sound) {
    SndFree(sound, 0);
    sound = -1;
}

}  // namespace

void GameActScene::LoadAssets() {
    for (const Asset& asset : Assets(*this)) {
        // What the field held is overwritten, not freed: a second load needs ReleaseAssets before
        // it.
        asset.handle = asset.kind == Picture ? GfxLoadImage(asset.path, 0) : SndLoad(asset.path, SoundPlaysAtOnce, -1);
    }
}

// Freeing a sound stops its plays, the looping stage music's included.
void GameActScene::ReleaseAssets() {
    for (const Asset& asset : Assets(*this)) {
        if (asset.kind == Picture) {
            FreePicture(asset.handle);
        } else {
            FreeSound(asset.handle);
        }
    }
    ReleasePicturePairs();
}

// A pair may hold its second picture alone.
void GameActScene::ReleasePicturePairs() {
    for (PicturePair& pair : pictures) {
        FreePicture(pair.first);
        FreePicture(pair.second);
    }
}

void GameActScene::LoadEnemyTypes() {
    // A number the file leaves out, or whose line is skipped, stays all zero, as does the whole
    // table when the file can't be opened.
    std::memset(enemyTypes, 0, sizeof enemyTypes);
    FILE* file = OpenGameFile(EnemyTypesPath, "r");
    if (file == nullptr) return;
    ReadEnemyTypes(file, enemyTypes);
    std::fclose(file);
}

void GameActScene::LoadPictures() {
    // Done before the file is opened, so a reload loses no handles and a missing file leaves every
    // pair empty.
    ReleasePicturePairs();
    FILE* file = OpenGameFile(PicturesPath, "r");
    if (file == nullptr) return;
    PictureNames names;
    ReadPictureNames(file, names);
    std::fclose(file);
    for (int number = 0; number < PicturePairCount; ++number) {
        if (names[number].empty()) continue;
        // The longest name let through has 501 characters: with "img/" (4), "_1.png" (6) and the
        // closing zero that makes 512 bytes. In a smaller buffer snprintf would cut the path
        // short.
        char path[PicturePathSize];
        std::snprintf(path, sizeof path, "img/%s_1.png", names[number].c_str());
        pictures[number].first = GfxLoadImage(path, 0);
        std::snprintf(path, sizeof path, "img/%s_2.png", names[number].c_str());
        pictures[number].second = GfxLoadImage(path, 0);
    }
}

// Takes over the open file and closes it, so the caller must not use it again.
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
    // The clear sequence acts when this count is exactly 1 and exactly 60, and takes a confirm
    // past 180, so each stage must count from zero.
    clearCounter = 0;
    // Rows behind the new script's end marker keep nothing of the stage before.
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
    // Set after the return to start, so this value stands whatever that call does to the timer.
    player->invincibleTimer = StageStartInvincibility;
    SndPlay(stageMusic, SndPlayLoop, 1);
}
