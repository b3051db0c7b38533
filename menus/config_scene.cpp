#include "menus/config_scene.h"

#include <algorithm>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "os/language.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"

namespace {

constexpr int LabelX = 100;
constexpr int ValueX = 400;
constexpr int FirstRowY = 100;
constexpr int RowSpacing = 50;
// The labels are spaced to line the colons up in the fixed-pitch font.
constexpr const char* RowLabels[ConfigRowCount] = {TrLater("B G M:"), TrLater(" S E :"), TrLater("キーコンフィグ"),
                                                        TrLater("決定"), TrLater("キャンセル")};

}  // namespace

Scenes* MakeConfigScene() { return new ConfigScene(); }

ConfigScene::ConfigScene() { TxtSetSize(MenuFontSize); }

Scenes* ConfigScene::update(Scenes*) {
    if (!loaded) {
        loaded = true;
        const SoundVolumes volumes = ReadSoundVolumes();
        musicPercent = volumes.musicPercent;
        effectPercent = volumes.effectPercent;
    }
    if (ActionPressed(ActionUp)) --cursor;
    if (ActionPressed(ActionDown)) ++cursor;
    cursor = WrapCursor(cursor, ConfigRowCount);
    if (MenuConfirmPressed()) {
        if (Scenes* next = Choose()) return next;
    }
    AdjustVolume();
    return this;
}

Scenes* ConfigScene::Choose() {
    switch (cursor) {
        case ConfigRowKeyConfig:
            // Unsaved volume changes are dropped: the way back is through a new title and a new ConfigScene.
            return MakeKeyConScene();
        case ConfigRowOk:
            // A file that cannot be written still gives the new volumes for the rest of the run (os/paths keeps them).
            WriteSoundVolumes(SoundVolumes{musicPercent, effectPercent});
            return MakeTitleScene();
        case ConfigRowCancel:
            return MakeTitleScene();
        default:
            return nullptr;
    }
}

void ConfigScene::AdjustVolume() {
    int* percent = cursor == ConfigRowMusic ? &musicPercent : cursor == ConfigRowEffect ? &effectPercent : nullptr;
    if (percent == nullptr) return;
    // Right before left: with both held the value stays, except at 100, where it drops to 99. Each clamp acts
    // only on its own direction, so 150 read from the file becomes 100 on a step right and 149 on a step left.
    // The clamp comes before the step, so no int read from the file can overflow.
    if (ActionHeld(ActionRight)) {
        *percent = std::min(*percent, MaxVolumePercent - 1) + 1;
    }
    if (ActionHeld(ActionLeft)) {
        *percent = std::max(*percent, MinVolumePercent + 1) - 1;
    }
}

void ConfigScene::draw() {
    GfxFillBox(0, 0, width, height, GfxColor(255, 255, 255), 1);
    DrawMenuRows(LabelX, FirstRowY, RowSpacing, RowLabels, ConfigRowCount, cursor);
    if (!loaded) return;
    TxtDrawFormat(ValueX, FirstRowY, MenuRowColour(cursor == ConfigRowMusic), "%d%%", musicPercent);
    TxtDrawFormat(ValueX, FirstRowY + RowSpacing, MenuRowColour(cursor == ConfigRowEffect), "%d%%", effectPercent);
}
