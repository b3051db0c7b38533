#include "gameplay/game_act_scene.h"

#include <initializer_list>

#include "kit/kit.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

// Where the looping stage music resumes when it reaches its end.
constexpr int StageMusicLoopStartMillis = 30400;

int LoadPicture(const char* path) { return GfxLoadImage(path, 0); }
int LoadSound(const char* path) { return SndLoad(path, SoundPlaysAtOnce, -1); }

void FreePicture(int& picture) {
    GfxFreeImage(picture, 0);
    picture = NoPicture;
}

void FreeSound(int& sound) {
    SndFree(sound, 0);
    sound = -1;
}

}  // namespace

GameActScene::GameActScene(int stage) {
    LoadAssets();
    const SoundVolumes volumes = ReadSoundVolumes();
    musicVolume = volumes.musicPercent;
    effectVolume = volumes.effectPercent;
    ApplyVolumes();
    LoadEnemyTypes();
    LoadPictures();
    player = new Player(penguinImages[0]);
    stageIndex = stage;
    StartStage(stageIndex);
    if (stageIndex == PracticeStage) player->gauge = player->gaugeMax;
}

// The order of the asset table: every handle in its own field, loaded in this sequence.
void GameActScene::LoadAssets() {
    for (int k = 0; k < PenguinPictureCount; ++k) {
        char path[PicturePathSize];
        std::snprintf(path, sizeof path, "img/penguin%d.png", k + 1);
        penguinImages[k] = LoadPicture(path);
    }
    backImage = LoadPicture("img/back.png");
    attackImage = LoadPicture("img/atack.png");
    attackEffectImage = LoadPicture("img/attackEffect.png");
    queenFishImages[0] = LoadPicture("img/Boss_queenFish1.png");
    queenFishImages[1] = LoadPicture("img/Boss_queenFish2.png");
    queenFishImages[2] = LoadPicture("img/Boss_queenFish3.png");
    killerWhaleImages[0] = LoadPicture("img/Boss_killerWhale_1.png");
    killerWhaleImages[1] = LoadPicture("img/Boss_killerWhale_2.png");
    killerWhaleImages[2] = LoadPicture("img/Boss_killerWhale_3.png");
    whaleImages[0] = LoadPicture("img/Boss_whale2.png");
    whaleImages[1] = LoadPicture("img/Boss_whale4.png");
    whaleImages[2] = LoadPicture("img/Boss_whale3.png");
    rockImage = LoadPicture("img/rock.png");
    clearSound = LoadSound("sound/clear.mp3");
    defeatSound = LoadSound("sound/defeat.mp3");
    gaugeFullSound = LoadSound("sound/gaugemax.ogg");
    hitSound = LoadSound("sound/ban.mp3");
    stageMusic = LoadSound("sound/stageloop.ogg");
    formZeroOptionImages[0] = LoadPicture("img/button01.png");
    formZeroOptionImages[1] = LoadPicture("img/button02.png");
    formZeroOptionImages[2] = LoadPicture("img/button03.png");
    for (int form = 1; form <= FirstLevelFormCount; ++form) {
        for (int option = 0; option < EvolvedOptionCount; ++option) {
            char path[PicturePathSize];
            std::snprintf(path, sizeof path, "img/button%d%d.png", form, option + 1);
            evolvedOptionImages[form - 1][option] = LoadPicture(path);
        }
    }
    optionFrameImage = LoadPicture("img/buttonwaku.png");
    clearBackdropImage = LoadPicture("img/black.png");
    layoutImage = LoadPicture("img/layout.png");
    clearCaptionImage = LoadPicture("img/moji1.png");
    digitsImage = LoadPicture("img/moji2.png");
}

void GameActScene::ApplyVolumes() {
    SndSetVolume(KitVolume(musicVolume), stageMusic);
    SndSetVolume(KitVolume(effectVolume), clearSound);
    SndSetVolume(KitVolume(effectVolume), defeatSound);
    SndSetVolume(KitVolume(effectVolume), gaugeFullSound);
    SndSetVolume(KitVolume(effectVolume), hitSound);
    SndSetLoopStart(StageMusicLoopStartMillis, stageMusic);
}

GameActScene::~GameActScene() {
    DeleteAndClear(player);
    ClearUnits();
    SndStop(stageMusic);
    FreeSound(clearSound);
    FreeSound(defeatSound);
    FreeSound(gaugeFullSound);
    FreeSound(hitSound);
    FreeSound(stageMusic);
    for (int& picture : penguinImages) FreePicture(picture);
    FreePicture(backImage);
    FreePicture(attackImage);
    FreePicture(attackEffectImage);
    for (int& picture : queenFishImages) FreePicture(picture);
    for (int& picture : killerWhaleImages) FreePicture(picture);
    for (int& picture : whaleImages) FreePicture(picture);
    FreePicture(rockImage);
    for (int& picture : formZeroOptionImages) FreePicture(picture);
    for (auto& formOptions : evolvedOptionImages) {
        for (int& picture : formOptions) FreePicture(picture);
    }
    FreePicture(optionFrameImage);
    FreePicture(clearBackdropImage);
    FreePicture(layoutImage);
    FreePicture(clearCaptionImage);
    FreePicture(digitsImage);
    // A pair may hold its second picture alone; freeing NoPicture does nothing.
    for (PicturePair& pair : pictures) {
        FreePicture(pair.first);
        FreePicture(pair.second);
    }
}

bool GameActScene::Pausable() const { return !stageCleared && !gameOver && !allCleared; }

void GameActScene::HoldForPause(bool paused) {
    if (paused) {
        SndStop(stageMusic);
    } else {
        SndPlay(stageMusic, SndPlayLoop, 0);
    }
}

Scenes* GameActScene::update(Scenes* host) {
    if (KeyPressed(VK_ESCAPE)) {
        // Hosted, the title goes up through the host, which lets this scene go at once. Driven directly (as
        // nothing in the game does), handing the title over in place comes to the same.
        if (host == nullptr) return MakeTitleScene();
        host->nextScene = MakeTitleScene();
        return nullptr;
    }
    if (!stageCleared) {
        player->update();
        UpdateRocks();
        UpdateEnemies();
        UpdateEffects();
        // Each bossFight test reads the flag as it stands: a fight the script starts above runs its first
        // step in this same frame.
        if (bossFight) UpdateBossFight();
        CheckEnemyContact();
        UpdatePenguins();
        CheckEnemyContact();
        if (bossFight) CheckBossContact();
        UpdateEvolutionChoice();
        ++frameCounter;
    } else {
        UpdateClearSequence();
    }
    return HandOver();
}

void GameActScene::Digest(StateDigest& state) const {
    constexpr int PlayerSlot = -1;
    state.Add(PlayerSlot);
    player->Digest(state);
    for (int value : {frameCounter, bossTimer, evolutionChoice, leftRockCooldown, rightRockCooldown, scriptCursor,
                      stageIndex, clearCounter}) {
        state.Add(value);
    }
    for (bool flag : {bossFight, stageCleared, gameOver, allCleared}) state.Add(flag);
    for (int slot = 0; slot < UnitSlotCount; ++slot) {
        for (const Unit* unit : {static_cast<const Unit*>(rocks[slot]), static_cast<const Unit*>(enemies[slot]),
                                 static_cast<const Unit*>(effects[slot])}) {
            if (unit == nullptr) continue;
            state.Add(slot);
            unit->Digest(state);
        }
    }
    for (const Boss* boss : {rightBoss, leftBoss}) {
        if (boss == nullptr) continue;
        state.Add(boss->side);
        boss->Digest(state);
    }
}

void GameActScene::ReportProgress(GameProgress& progress) const {
    progress.screen = GameProgress::Screen::Play;
    progress.lives = player->hp;
    progress.form = player->form;
    progress.stageCleared = stageCleared;
    progress.stage = stageIndex;
    progress.stageFrames = bossTimer;
}
