#pragma once
// The sound settings: music and effect volumes in percent, the way to the pad key configuration, OK (save to
// the player's "soundvol.txt", a per-user file, and back to the title) and cancel. Nothing plays here: a saved
// change is heard from the next scene that reads the file.

#include "scene_services/scenes.h"
#include "scene_services/settings_files.h"

// Rows, top to bottom.
constexpr int ConfigRowMusic = 0;
constexpr int ConfigRowEffect = 1;
constexpr int ConfigRowKeyConfig = 2;
constexpr int ConfigRowOk = 3;
constexpr int ConfigRowCancel = 4;
constexpr int ConfigRowCount = 5;

class ConfigScene : public Scenes {
public:
    // Sets the default font to the menu size the draw relies on.
    ConfigScene();

    // Reads the volumes on the first call. Left and right act while held, one percent a frame. Gives a new
    // KeyConScene, a new TitleScene (OK, cancel) or this scene.
    Scenes* update(Scenes* host) override;
    void draw() override;

    int cursor = ConfigRowMusic;
    int musicPercent = 0;
    int effectPercent = 0;
    // Until the first update the percents are not read yet and the draw leaves them out, rather than show
    // numbers that are not the player's.
    bool loaded = false;

private:
    // The scene the row under the cursor leads to, or null for the volume rows, which confirm ignores.
    Scenes* Choose();
    void AdjustVolume();
};
