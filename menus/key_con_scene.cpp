#include "menus/key_con_scene.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/pad_binding_label.h"
#include "os/keyboard.h"
#include "os/language.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"

static_assert(std::size(DefaultPadBindings) == PadBindingCount);

namespace {

constexpr int LabelX = 100;
constexpr int ButtonX = 600;
constexpr int FirstRowY = 100;
constexpr int RowSpacing = 50;
constexpr int FootLineY = 750;
// Above the rows, at their left margin: the page's two lines of instructions. The keys that work the screen stand
// under the rows, where a refusal takes their place until the next binding.
constexpr int InstructionLineY[] = {0, 40};
// Full-width spaces and colons keep the labels one width in the fixed-pitch font.
constexpr const char* ActionLabels[] = {
    TrLater("　　↑　　："), TrLater("　　→　　："), TrLater("　　↓　　："),  TrLater("　　←　　："),
    TrLater("　攻　撃　："), TrLater("　進　化　："), TrLater("進化選択←："), TrLater("進化選択→："),
    TrLater("　ポーズ　："),
};
static_assert(std::size(ActionLabels) >= KeyConBindingRows && std::size(ActionLabels) >= KeyBindingCount);
// The four rows after the bindings, by page: the way to the other page, defaults, OK, cancel.
constexpr const char* ClosingLabels[2][4] = {
    {TrLater("キーボード設定"), TrLater("初期値"), TrLater("決定"), TrLater("キャンセル")},
    {TrLater("パッド設定"), TrLater("初期値"), TrLater("決定"), TrLater("キャンセル")},
};
constexpr int OtherPageRow = 0, DefaultsRow = 1, OkRow = 2, CancelRow = 3;
static_assert(std::size(ClosingLabels[0]) == 4, "RowCount counts four rows after the bindings");
constexpr const char* Instructions[2][2] = {
    {TrLater("キーボードの十字キーとRETURNキーで操作し、"), TrLater("パッドで操作方法を決定してください")},
    {TrLater("十字キーで選んでRETURNキーを押し、"), TrLater("割り当てるキーを押してください")},
};
constexpr const char* KeysLine = TrLater("↑↓:選ぶ RETURN:決定 Esc/Back:キャンセル");

// The key newly down in this frame that a binding can take; 0 when none. Only codes a key of the keyboard
// makes count: the window losing the focus shows in the input as a code of its own, which binds nothing. Of a
// left or right Shift, Ctrl or Alt the code both sides share is taken, so either side works the action.
int FreshKey() {
    for (int key = 1; key < KeyboardStateSize; ++key) {
        if (KeyPressed(key) && IsKeyboardKey(key) && !IsOneSideOfAKey(key)) return key;
    }
    return 0;
}

constexpr const char* FixedKeyRefusal = TrLater("このキーは変更できません");
constexpr const char* TakenKeyRefusal = TrLater("このキーは「%s」に使われています");

// An action's name as its row's label shows it, without the label's padding and colon: "攻撃", "Attack".
std::string ActionName(int action) {
    std::string name = Tr(ActionLabels[action]);
    for (const std::string_view padding : {"　", "：", ":"}) {
        for (size_t at; (at = name.find(padding)) != std::string::npos;) name.erase(at, padding.size());
    }
    const size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? "" : name.substr(first, name.find_last_not_of(' ') + 1 - first);
}
constexpr const char* FixedPadButtonRefusal = TrLater("StartとBackのボタンは割り当てられません");

}  // namespace

Scenes* MakeKeyConScene() { return new KeyConScene(); }

KeyConScene::KeyConScene() { TxtSetSize(MenuFontSize); }

int KeyConScene::BindingRows() const { return page == KeyConPadPage ? KeyConBindingRows : KeyBindingCount; }

// The pad works the screen too, through its up, down and attack bindings, so that a player with a pad alone
// can leave it: attack on a binding row waits for the next button (or key) for that row, attack on the other
// rows chooses them. On the pad page any other single button binds at once, as it always has. While a row
// waits, every button (those three too) or key is only a button or key to bind. Escape or the pad's Back
// leaves as cancel does when no row waits; while one waits, Escape only stops the waiting.
Scenes* KeyConScene::update(Scenes*) {
    if (waitingRow >= 0 && page == KeyConKeyboardPage) {
        // A pad press gives up waiting, so that a player with a pad alone is never held here.
        if ((PadNow & ~PadPrev) != 0) {
            waitingRow = NoWaitingRow;
        } else {
            CaptureKey();
        }
        return this;
    }
    if (waitingRow < 0 && BackPressed()) return Cancel();
    // A pad row waiting: Escape stops it; the pad's Back is a button that CapturePadButton refuses.
    if (KeyPressed(VK_ESCAPE)) {
        waitingRow = NoWaitingRow;
        return this;
    }
    const int freshPad = PadNow & ~PadPrev;
    const bool padWorksMenu = waitingRow < 0;
    const auto padPressed = [&](int action) { return padWorksMenu && (freshPad & PadBindings[action]) != 0; };
    const int before = cursor;
    if (KeyPressed(VK_UP) || padPressed(ActionUp)) --cursor;
    if (KeyPressed(VK_DOWN) || padPressed(ActionDown)) ++cursor;
    cursor = WrapCursor(cursor, RowCount());
    if (cursor != before) waitingRow = NoWaitingRow;
    const bool padAttack = padPressed(ActionAttack);
    const bool confirm = KeyPressed(VK_RETURN) || padAttack;
    if (confirm && cursor < BindingRows() && (padAttack || page == KeyConKeyboardPage)) {
        waitingRow = cursor;
        refusal = nullptr;
        return this;
    }
    if (confirm) {
        if (Scenes* next = Choose()) return next;
    }
    const bool padNavigated = padPressed(ActionUp) || padPressed(ActionDown) || padAttack;
    if (page == KeyConPadPage && !padNavigated) CapturePadButton();
    return this;
}

Scenes* KeyConScene::Choose() {
    switch (cursor - BindingRows()) {
        case OtherPageRow:
            page = page == KeyConPadPage ? KeyConKeyboardPage : KeyConPadPage;
            cursor = BindingRows();
            refusal = nullptr;
            return nullptr;
        case DefaultsRow:
            // In force at once, but lasting only once OK is chosen.
            if (page == KeyConPadPage) {
                std::copy(std::begin(DefaultPadBindings), std::end(DefaultPadBindings), PadBindings);
            } else {
                KeyBindings = DefaultKeyBindings;
            }
            return nullptr;
        case OkRow:
            // A file that cannot be written leaves the edited bindings in force for this run.
            WriteKeyConfig();
            WriteKeyboardConfig();
            return MakeTitleScene();
        case CancelRow:
            return Cancel();
        default:
            return nullptr;
    }
}

Scenes* KeyConScene::Cancel() {
    // Without a saved file the edited bindings stay in force.
    ReadKeyConfig();
    ReadKeyboardConfig();
    return MakeTitleScene();
}

// Capture looks at the whole pad state, not at one button's edge: one button pressed alone binds it, a second
// button pressed while one is held binds nothing (two bits), and releasing one of two binds the one still held.
// Start and Back are refused with the reason on screen (an action on Start would pause play instead of acting);
// the row stops waiting either way.
void KeyConScene::CapturePadButton() {
    const int row = waitingRow >= 0 ? waitingRow : cursor;
    if (PadNow == 0 || PadNow == PadPrev || row >= KeyConBindingRows) return;
    if (std::popcount(static_cast<uint32_t>(PadNow)) != 1) return;
    if (IsFixedPadButton(PadNow)) {
        refusal = FixedPadButtonRefusal;
    } else {
        PadBindings[row] = PadNow;
        refusal = nullptr;
    }
    waitingRow = NoWaitingRow;
}

// Escape gives up waiting. A fixed key, or a key another action has (which would leave that action without
// one), is refused with its reason on screen, naming the action that has it, and the row waits on for another.
void KeyConScene::CaptureKey() {
    const int key = FreshKey();
    if (key == 0) return;
    if (key == VK_ESCAPE) {
        waitingRow = NoWaitingRow;
        return;
    }
    KeyBindingTable edited = KeyBindings;
    edited[waitingRow] = key;
    refusedFor = NoWaitingRow;
    if (IsFixedKey(key)) {
        refusal = FixedKeyRefusal;
        return;
    }
    if (!KeyBindingsUsable(edited)) {
        refusal = TakenKeyRefusal;
        refusedFor = static_cast<int>(std::find(KeyBindings.begin(), KeyBindings.end(), key) - KeyBindings.begin());
        return;
    }
    KeyBindings = edited;
    refusal = nullptr;
    waitingRow = NoWaitingRow;
}

void KeyConScene::draw() {
    GfxFillBox(0, 0, width, height, GfxColor(255, 255, 255), 1);
    const int red = GfxColor(255, 0, 0);
    for (int line = 0; line < static_cast<int>(std::size(InstructionLineY)); ++line) {
        TxtDraw(LabelX, InstructionLineY[line], Tr(Instructions[page][line]), red, 0);
    }
    const int bindingRows = BindingRows();
    const char* labels[std::size(ActionLabels) + std::size(ClosingLabels[0])] = {};
    std::copy(std::begin(ActionLabels), std::begin(ActionLabels) + bindingRows, labels);
    std::copy(std::begin(ClosingLabels[page]), std::end(ClosingLabels[page]), labels + bindingRows);
    DrawMenuRows(LabelX, FirstRowY, RowSpacing, labels, RowCount(), cursor);
    for (int row = 0; row < bindingRows; ++row) {
        const int y = FirstRowY + RowSpacing * row;
        const int colour = MenuRowColour(row == cursor);
        if (row == waitingRow) {
            TxtDraw(ButtonX, y, page == KeyConPadPage ? Tr("ボタンを押してください") : Tr("キーを押してください"),
                    red, 0);
        } else if (page == KeyConPadPage) {
            TxtDraw(ButtonX, y, PadBindingLabel(PadBindings[row]).c_str(), colour, 0);
        } else {
            TxtDraw(ButtonX, y, KeyName(KeyBindings[row]).c_str(), colour, 0);
        }
    }
    if (refusal == nullptr) {
        TxtDraw(LabelX, FootLineY, Tr(KeysLine), red, 0);
    } else if (refusedFor >= 0 && refusedFor < KeyBindingCount) {
        char text[256];
        std::snprintf(text, sizeof text, Tr(refusal), ActionName(refusedFor).c_str());
        TxtDraw(LabelX, FootLineY, text, red, 0);
    } else {
        TxtDraw(LabelX, FootLineY, Tr(refusal), red, 0);
    }
}
