#include "menus/title_scene.h"

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/press_hint.h"
#include "os/language.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"

namespace {

constexpr const char* TitlePicturePath = "img/title.png";
constexpr const char* TitleMusicPath = "sound/penguinloop.ogg";
// Where the title music resumes when it reaches its end.
constexpr int MusicLoopStartMillis = 19125;
constexpr int MenuX = 50;
// The first row stands this far above the bottom of the screen, the others RowSpacing apart below it: the
// last row's top at 715 leaves the 32-pixel text above the foot line that says what to press.
constexpr int MenuTopFromBottom = 305;
constexpr int RowSpacing = 44;
constexpr const char* ItemLabels[TitleItemCount] = {TrLater("Start"),  TrLater("Practice"), TrLater("Replays"),
                                                       TrLater("Config"), TrLater("Rank"),     TrLater("Exit")};

}  // namespace

// The picture goes too: every new title loads its own, so a kept one would pile up with each visit.
Scenes* MakeTitleScene() { return new TitleScene(); }

bool IsTitleScene(const Scenes* scene) { return dynamic_cast<const TitleScene*>(scene) != nullptr; }

TitleScene::~TitleScene() {
    SndStop(music);
    SndFree(music, 0);
    GfxFreeImage(picture, 0);
}

void TitleScene::Load() {
    picture = GfxLoadImage(TitlePicturePath, 0);
    music = SndLoad(TitleMusicPath, SoundPlaysAtOnce, -1);
    const SoundVolumes volumes = ReadSoundVolumes();
    musicPercent = volumes.musicPercent;
    effectPercent = volumes.effectPercent;
    SndSetLoopStart(MusicLoopStartMillis, music);
    SndSetVolume(KitVolume(musicPercent), music);
    SndPlay(music, SndPlayLoop, 1);
    loaded = true;
}

Scenes* TitleScene::update(Scenes*) {
    if (!loaded) Load();
    // Up and down in the same frame cancel out.
    if (ActionPressed(ActionUp)) --cursor;
    if (ActionPressed(ActionDown)) ++cursor;
    cursor = WrapCursor(cursor, TitleItemCount);
    // A move and a confirm in one frame choose the row moved to.
    if (!MenuConfirmPressed()) return this;
    return Choose();
}

Scenes* TitleScene::Choose() {
    switch (cursor) {
        case TitleItemStart:
            // The practice key counts only if held at the moment of the confirm.
            return MakeGameScene(KeyHeld(PracticeStageKey) ? PracticeStage : FirstStage);
        case TitleItemPractice:
            return MakePracticeScene();
        case TitleItemReplays:
            return MakeReplayListScene();
        case TitleItemConfig:
            return MakeConfigScene();
        case TitleItemRank:
            return MakeRankingScene();
        default:  // Exit
            return nullptr;
    }
}

void TitleScene::draw() {
    // Without its picture (drawn by a host before the first update, or a picture that failed to load) the
    // title paints a plain light screen, so its menu never sits on what the previous screen left behind.
    if (picture < 1) GfxFillBox(0, 0, width, height, GfxColor(255, 255, 255), 1);
    GfxDrawImage(0, 0, picture, 0);
    // Set on every draw: the size is kit state that other screens rely on the title leaving at 32.
    TxtSetSize(MenuFontSize);
    DrawMenuRows(MenuX, height - MenuTopFromBottom, RowSpacing, ItemLabels, TitleItemCount, cursor);
    hint_.Draw(TitleHint(), GfxColor(30, 50, 90));
}
