#include "menus/config_scene.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "os/keyboard.h"
#include "os/text_input.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"
#include "scene_services/world_ranking.h"

namespace {

// Labels in one column and values in another, at the same x for every row in both languages.
constexpr int LabelX = 100;
constexpr int ValueX = 400;
constexpr int KeysLineY = 48;
constexpr int FirstRowY = 100;
constexpr int RowSpacing = 50;
constexpr const char* RowLabels[ConfigRowCount] = {
    TrLater("B G M"),  TrLater("S E"),          TrLater("キーコンフィグ"), TrLater("表示"),
    TrLater("ウィンドウサイズ"), TrLater("言語"), TrLater("世界ランキング"), TrLater("サーバー"),
    TrLater("決定"),   TrLater("キャンセル")};
constexpr const char* KeysLine = TrLater("↑↓:選ぶ ←→:変える RETURN:決定 Esc/Back:キャンセル");
constexpr const char* EditingKeysLine = TrLater("アドレスを入力 Backspace:消す RETURN:決定 Esc:やめる");
constexpr const char* OnOffNames[] = {TrLater("オフ"), TrLater("オン")};
// An address longer than fits right of the labels shows its end, where it differs from others.
constexpr size_t ShownAddressLength = 34;
constexpr const char* ShownCut = "...";
constexpr int RefusalY = FirstRowY + RowSpacing * ConfigRowCount;
constexpr const char* DisplayModeNames[] = {TrLater("ウィンドウ"), TrLater("フルスクリーン")};

// The choice `step` (+1 right, -1 left) away from `current` in a ring of `count`; a current of -1 (none of
// them) steps to the first on the right and to the last on the left.
int StepChoice(int current, int count, int step) {
    if (current < 0) current = step > 0 ? -1 : count;
    return WrapCursor(current + step, count);
}

int IndexOfLanguage(const char* language) {
    const auto found = std::find_if(std::begin(Languages), std::end(Languages),
                                    [language](const char* known) { return std::string_view(known) == language; });
    return found != std::end(Languages) ? static_cast<int>(found - std::begin(Languages)) : -1;
}

}  // namespace

Scenes* MakeConfigScene() { return new ConfigScene(); }

ConfigScene::ConfigScene() { TxtSetSize(MenuFontSize); }

ConfigScene::~ConfigScene() {
    if (editing) StopTextInput();
}

Scenes* ConfigScene::update(Scenes*) {
    if (!loaded) {
        loaded = true;
        const SoundVolumes volumes = ReadSoundVolumes();
        musicPercent = volumes.musicPercent;
        effectPercent = volumes.effectPercent;
        openedDisplay = DisplayInForce();
        openedDisplayFile = ReadDisplaySettings();
        openedLanguage = CurrentLanguage();
        openedRanking = ReadRankingSettings();
        ranking = openedRanking;
    }
    if (editing) {
        UpdateEditing();
        return this;
    }
    if (BackPressed()) {
        PutBack();
        return MakeTitleScene();
    }
    if (ActionPressed(ActionUp)) --cursor;
    if (ActionPressed(ActionDown)) ++cursor;
    cursor = WrapCursor(cursor, ConfigRowCount);
    if (MenuConfirmPressed()) {
        if (Scenes* next = Choose()) return next;
    }
    AdjustVolume();
    SwitchChoice();
    return this;
}

Scenes* ConfigScene::Choose() {
    switch (cursor) {
        case ConfigRowKeyConfig:
            PutBack();
            return MakeKeyConScene();
        case ConfigRowOk:
            KeepChanges();
            return MakeTitleScene();
        case ConfigRowCancel:
            PutBack();
            return MakeTitleScene();
        case ConfigRowRankingServer:
            StartEditing();
            return nullptr;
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

// Left and right pressed together cancel out, as up and down do.
void ConfigScene::SwitchChoice() {
    const int step = (ActionPressed(ActionRight) ? 1 : 0) - (ActionPressed(ActionLeft) ? 1 : 0);
    if (step == 0) return;
    DisplaySettings display = DisplayInForce();
    switch (cursor) {
        case ConfigRowDisplay:
            display.fullscreen = StepChoice(display.fullscreen ? 1 : 0, 2, step) == 1;
            UseDisplaySettings(display);
            break;
        case ConfigRowWindowSize: {
            const std::vector<double> offered = OfferedWindowScales();
            const auto found = std::find(offered.begin(), offered.end(), display.windowScale);
            const int current = found != offered.end() ? static_cast<int>(found - offered.begin()) : -1;
            display.windowScale = offered[StepChoice(current, static_cast<int>(offered.size()), step)];
            UseDisplaySettings(display);
            break;
        }
        case ConfigRowLanguage: {
            const int count = static_cast<int>(std::size(Languages));
            UseLanguage(Languages[StepChoice(IndexOfLanguage(CurrentLanguage()), count, step)]);
            break;
        }
        case ConfigRowWorldRanking:
            ranking.on = !ranking.on;
            break;
        default:
            break;
    }
}

// Written on OK only, as the volumes are: a display the desktop shows badly, or a language the player cannot
// read, lasts until the game ends and no longer, however the game is left. Only what changed here is written,
// so that a --fullscreen, --scale or --lang of this run is not made lasting by an OK that did not touch it.
// A file that cannot be written still leaves the changes in force for the rest of the run (os/paths).
void ConfigScene::KeepChanges() {
    WriteSoundVolumes(SoundVolumes{musicPercent, effectPercent});
    const DisplaySettings shown = DisplayInForce();
    const DisplaySettings held = ReadDisplaySettings();
    DisplaySettings kept = held;
    if (shown.fullscreen != openedDisplay.fullscreen) kept.fullscreen = shown.fullscreen;
    if (shown.windowScale != openedDisplay.windowScale) kept.windowScale = shown.windowScale;
    if (kept != held) WriteDisplaySettings(kept);
    if (std::string_view(CurrentLanguage()) != openedLanguage) WriteLanguageSetting(CurrentLanguage());
    if (ranking != openedRanking) {
        WriteRankingSettings(ranking);
        UseRankingSettings(ranking);
    }
}

void ConfigScene::StartEditing() {
    editing = true;
    editedAddress = ranking.server;
    addressRefused = false;
    StartTextInput();
}

// Only printable ASCII goes into an address; a Backspace takes back the last character typed (a character
// typed outside ASCII never got in, so one byte is one character).
void ConfigScene::UpdateEditing() {
    for (const char typed : TakeTypedText()) {
        if (typed == '\b') {
            if (!editedAddress.empty()) editedAddress.pop_back();
        } else if (typed > ' ' && typed < 0x7f && editedAddress.size() < MostRankingServerLength) {
            editedAddress += typed;
        }
    }
    if (KeyPressed(VK_RETURN)) {
        addressRefused = !IsRankingServerAddress(editedAddress);
        if (addressRefused) return;
        ranking.server = editedAddress;
    } else if (!BackPressed()) {
        return;
    }
    editing = false;
    addressRefused = false;
    StopTextInput();
}

// F11 on this screen writes "window.txt" at once; that file is put back too.
void ConfigScene::PutBack() {
    UseDisplaySettings(openedDisplay);
    if (ReadDisplaySettings() != openedDisplayFile) WriteDisplaySettings(openedDisplayFile);
    UseLanguage(openedLanguage);
}

void ConfigScene::draw() {
    GfxFillBox(0, 0, width, height, GfxColor(255, 255, 255), 1);
    TxtDraw(LabelX, KeysLineY, Tr(editing ? EditingKeysLine : KeysLine), GfxColor(255, 0, 0), 0);
    DrawMenuRows(LabelX, FirstRowY, RowSpacing, RowLabels, ConfigRowCount, cursor);
    if (!loaded) return;
    const auto rowY = [](int row) { return FirstRowY + RowSpacing * row; };
    const auto colour = [this](int row) { return MenuRowColour(cursor == row); };
    TxtDrawFormat(ValueX, rowY(ConfigRowMusic), colour(ConfigRowMusic), "%d%%", musicPercent);
    TxtDrawFormat(ValueX, rowY(ConfigRowEffect), colour(ConfigRowEffect), "%d%%", effectPercent);
    const DisplaySettings display = DisplayInForce();
    TxtDraw(ValueX, rowY(ConfigRowDisplay), Tr(DisplayModeNames[display.fullscreen ? 1 : 0]),
            colour(ConfigRowDisplay), 0);
    if (display.windowScale == FitDisplayScale) {
        TxtDraw(ValueX, rowY(ConfigRowWindowSize), Tr("画面に合わせる"), colour(ConfigRowWindowSize), 0);
    } else {
        TxtDrawFormat(ValueX, rowY(ConfigRowWindowSize), colour(ConfigRowWindowSize), "%g×", display.windowScale);
    }
    TxtDraw(ValueX, rowY(ConfigRowLanguage), OwnNameOf(CurrentLanguage()), colour(ConfigRowLanguage), 0);
    DrawRankingRows();
}

// The address being edited shows with a cursor after it.
void ConfigScene::DrawRankingRows() const {
    const int rankingY = FirstRowY + RowSpacing * ConfigRowWorldRanking;
    const int serverY = FirstRowY + RowSpacing * ConfigRowRankingServer;
    TxtDraw(ValueX, rankingY, Tr(OnOffNames[ranking.on ? 1 : 0]), MenuRowColour(cursor == ConfigRowWorldRanking),
            0);
    std::string address = editing ? editedAddress + "_" : ranking.server;
    if (address.size() > ShownAddressLength) {
        const size_t kept = ShownAddressLength - std::string_view(ShownCut).size();
        address = ShownCut + address.substr(address.size() - kept);
    }
    const int addressColour = editing ? GfxColor(0, 0, 255) : MenuRowColour(cursor == ConfigRowRankingServer);
    TxtDraw(ValueX, serverY, address.c_str(), addressColour, 0);
    if (addressRefused) {
        TxtDraw(LabelX, RefusalY, Tr("アドレスは http:// か https:// で始まります"), GfxColor(255, 0, 0), 0);
    }
}
