#include "menus/key_con_scene.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/title_scene.h"
#include "os/language.h"
#include "shell/input.h"
#include "shell/settings_files.h"

static_assert(std::size(DefaultPadBindings) == PadBindingCount);

namespace {

constexpr int LabelX = 100;
constexpr int ButtonX = 600;
constexpr int FirstRowY = 100;
constexpr int RowSpacing = 50;
constexpr int InstructionLineY[] = {0, 40};
// Full-width spaces and colons keep the labels one width in the fixed-pitch font.
constexpr const char* RowLabels[KeyConRowCount] = {
    TrLater("　　↑　　："), TrLater("　　→　　："), TrLater("　　↓　　："), TrLater("　　←　　："),
    TrLater("　攻　撃　："), TrLater("　進　化　："), TrLater("進化選択←："), TrLater("進化選択→："),
    TrLater("初期値"),       TrLater("決定"),         TrLater("キャンセル"),
};
constexpr const char* Instructions[] = {
    TrLater("キーボードの十字キーとRETURNキーで操作し、"),
    TrLater("パッドで操作方法を決定してください"),
};

}  // namespace

int ButtonNumber(int binding) {
    if (binding <= 0) return 0;
    return std::bit_width(static_cast<uint32_t>(binding));
}

KeyConScene::KeyConScene() { TxtSetSize(MenuFontSize); }

// The pad works the screen too, through its up, down and attack bindings, so that a player with a pad alone
// can leave it: attack on a binding row waits for the next button for that row, attack on the other rows
// chooses them. Any other single button binds at once, as it always has. While a row waits, every button
// (those three too) is only a button to bind.
Scenes* KeyConScene::update(Scenes*) {
    const int freshPad = PadNow & ~PadPrev;
    const bool padWorksMenu = waitingRow < 0;
    const auto padPressed = [&](int action) { return padWorksMenu && (freshPad & PadBindings[action]) != 0; };
    const int before = cursor;
    if (KeyPressed(VK_UP) || padPressed(ActionUp)) --cursor;
    if (KeyPressed(VK_DOWN) || padPressed(ActionDown)) ++cursor;
    cursor = WrapCursor(cursor, KeyConRowCount);
    if (cursor != before) waitingRow = NoWaitingRow;
    const bool padAttack = padPressed(ActionAttack);
    if (padAttack && cursor < KeyConBindingRows) {
        waitingRow = cursor;
        return this;
    }
    const bool padNavigated = padPressed(ActionUp) || padPressed(ActionDown) || padAttack;
    if (KeyPressed(VK_RETURN) || padAttack) {
        switch (cursor) {
            case KeyConRowDefaults:
                // In force at once, but lasting only once OK is chosen.
                std::copy(std::begin(DefaultPadBindings), std::end(DefaultPadBindings), PadBindings);
                break;
            case KeyConRowOk:
                // A file that cannot be written leaves the edited bindings in force for this run.
                WriteKeyConfig();
                return new TitleScene();
            case KeyConRowCancel:
                // Without a saved file the edited bindings stay in force.
                ReadKeyConfig();
                return new TitleScene();
            default:
                break;
        }
    }
    if (!padNavigated) CapturePadButton();
    return this;
}

// Capture looks at the whole pad state, not at one button's edge: one button pressed alone binds it, a second
// button pressed while one is held binds nothing (two bits), and releasing one of two binds the one still held.
void KeyConScene::CapturePadButton() {
    const int row = waitingRow >= 0 ? waitingRow : cursor;
    if (PadNow == 0 || PadNow == PadPrev || row >= KeyConBindingRows) return;
    if (std::popcount(static_cast<uint32_t>(PadNow)) != 1) return;
    PadBindings[row] = PadNow;
    waitingRow = NoWaitingRow;
}

void KeyConScene::draw() {
    GfxFillBox(0, 0, width, height, GfxColor(255, 255, 255), 1);
    const int red = GfxColor(255, 0, 0);
    for (int line = 0; line < static_cast<int>(std::size(Instructions)); ++line) {
        TxtDraw(0, InstructionLineY[line], Tr(Instructions[line]), red, 0);
    }
    DrawMenuRows(LabelX, FirstRowY, RowSpacing, RowLabels, KeyConRowCount, cursor);
    for (int row = 0; row < KeyConBindingRows; ++row) {
        const int y = FirstRowY + RowSpacing * row;
        if (row == waitingRow) {
            TxtDraw(ButtonX, y, Tr("ボタンを押してください"), red, 0);
        } else {
            TxtDrawFormat(ButtonX, y, MenuRowColour(row == cursor), Tr("ボタン%d"), ButtonNumber(PadBindings[row]));
        }
    }
}
