#include "gameplay/game_act_scene.h"

#include <initializer_list>

#include "kit/kit.h"
#include "replay/best_run.h"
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
// The keys' hint is plain, as large as the band it stands in lets four full-width characters be. No such face:
// the kit takes its fixed-pitch Gothic substitute, which has the Japanese glyphs.
constexpr const char* HintFontFace = "Hint";
constexpr int HintFontSize = 20;
constexpr int PlainThickness = 3;

}  // namespace

GameActScene::GameActScene(int stage) {
    LoadAssets();
    hintFont = FontCreate(HintFontFace, HintFontSize, PlainThickness, -1, -1, -1, 0, -1, -1);
    const SoundVolumes volumes = ReadSoundVolumes();
    musicVolume = volumes.musicPercent;
    effectVolume = volumes.effectPercent;
    ApplyVolumes();
    LoadEnemyTypes();
    LoadPictures();
    player = new Player(penguinImages[0]);
    stageIndex = stage;
    // A game from stage 1 races the player's best whole run; its splits are drawing only.
    UseRaceReference(stage == FirstStage ? BestRunReference() : std::nullopt);
    StartStage(stageIndex);
    if (stageIndex == PracticeStage) player->gauge = player->gaugeMax;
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
    ReleaseAssets();
    FontDelete(hintFont);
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
        Scenes* left =
            practice ? MakePracticeSceneAfterRun(stageIndex, PracticeEnd::GivenUp, 0) : MakeTitleScene();
        if (host == nullptr) return left;
        host->nextScene = left;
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
