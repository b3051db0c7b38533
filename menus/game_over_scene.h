#pragma once
// The screen of a lost game: the game-over picture on white and the miss sound once, until a confirm, Escape
// or the pad's Back leads back to the title, as the line at its foot says. There is no timer.

#include "menus/press_hint.h"
#include "scene_services/scenes.h"

class GameOverScene : public Scenes {
public:
    // Touches nothing of the kit: the picture, the sound and the volumes come with the first update.
    GameOverScene() = default;
    // Releases the picture and the miss sound, which still plays to its end over the title.
    ~GameOverScene() override;

    // Loads and starts the miss sound on the first call; a confirm, Escape or Back newly pressed, in that call
    // too, gives a new TitleScene.
    Scenes* update(Scenes* host) override;
    void draw() override;
    void ReportProgress(GameProgress& progress) const override;

    // -1 until the first update: the host draws this scene once before that, and the screen is then plain white.
    int picture = -1;
    int sound = -1;
    bool loaded = false;
    int musicPercent = 0;  // read with the effect percent; nothing here plays music
    int effectPercent = 0;

private:
    PressHint hint;

    void Load();
};
