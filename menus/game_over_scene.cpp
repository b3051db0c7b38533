#include "menus/game_over_scene.h"

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/press_hint.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"

namespace {

constexpr const char* GameOverPicturePath = "img/gameover.png";
constexpr const char* MissSoundPath = "sound/miss.mp3";

}  // namespace

Scenes* MakeGameOverScene() { return new GameOverScene(); }

// The miss sound is meant to be heard over the title: the kit frees it once it has played.
GameOverScene::~GameOverScene() {
    GfxFreeImage(picture, 0);
    SndFree(sound, SndFreeAfterPlaying);
}

void GameOverScene::Load() {
    loaded = true;
    picture = GfxLoadImage(GameOverPicturePath, 0);
    sound = SndLoad(MissSoundPath, SoundPlaysAtOnce, -1);
    const SoundVolumes volumes = ReadSoundVolumes();
    musicPercent = volumes.musicPercent;
    effectPercent = volumes.effectPercent;
    SndSetVolume(KitVolume(effectPercent), sound);
    SndPlay(sound, SndPlayOnce, 1);
}

Scenes* GameOverScene::update(Scenes*) {
    if (!loaded) Load();
    // A confirm held since the game was lost is no new press; it counts once released and pressed again.
    if (MenuConfirmPressed() || BackPressed()) return MakeTitleScene();
    return this;
}

void GameOverScene::draw() {
    GfxFillBox(0, 0, width, height, GfxColor(255, 255, 255), 1);
    GfxDrawImage(0, 0, picture, 0);
    hint.Draw(ToTitleHint(), GfxColor(255, 255, 255));
}

void GameOverScene::ReportProgress(GameProgress& progress) const { progress.screen = GameProgress::Screen::GameOver; }
