/*
 * Composes the lines that say what to press and draws them at the foot of the screen. The hint
 * functions look up KeyBindings and PadBindings when called, through the small name helpers, so a
 * caller that asks for its text in each frame shows a changed binding at once. PressHint knows
 * nothing of bindings: it prints the text it is given, in a font it creates once and keeps until
 * it is destroyed.
 */
#include "menus/press_hint.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#include "kit/kit.h"
#include "menus/pad_binding_label.h"
#include "os/keyboard.h"
#include "os/language.h"
#include "scene_services/game_constants.h"
#include "scene_services/input.h"

namespace {

// No such face: the kit takes its fixed-pitch Gothic substitute, which has the Japanese glyphs.
constexpr const char* HintFontFace = "PressHint";
constexpr int HintSize = 24;
constexpr int HintX = 20;
// Leaves 16 pixels between the text's height and the bottom of the screen.
constexpr int HintY = ScreenHeight - HintSize - 16;
// Pad bits 0 to 3 are the directions (down, left, right, up); the buttons follow.
constexpr const char* DirectionNames[] = {"↓", "←", "→", "↑"};
constexpr int DirectionBitCount = 4;
constexpr int HintCapacity = 256;

std::string BoundKeyName(int action) { return KeyName(KeyBindings[action]); }

}  // namespace

std::string ConfirmKeyNames(bool withReturn) {
    std::string names = BoundKeyName(ActionAttack);
    if (withReturn) names += " / " + KeyName(VK_RETURN);
    const std::string pad = PadBindingName(PadBindings[ActionAttack]);
    if (!pad.empty()) names += " / " + pad;
    return names;
}

std::string UpDownNames() { return BoundKeyName(ActionUp) + "/" + BoundKeyName(ActionDown); }

std::string ActionKeyNames(int action) {
    const std::string pad = PadBindingName(PadBindings[action]);
    return pad.empty() ? BoundKeyName(action) : BoundKeyName(action) + " / " + pad;
}

std::string PadBindingName(int binding) {
    // Zero has to leave here: its bit width is 0, which would make bit -1 and index before the
    // arrow table.
    if (binding == 0) return "";
    // The highest set bit counted from 0: 4 is binary 100, so bit is 2 and the name is "→".
    const int bit = std::bit_width(static_cast<uint32_t>(binding)) - 1;
    if (bit < DirectionBitCount) return DirectionNames[bit];
    // Passes on the highest bit alone, so number and name mean the same button: 48 becomes 32,
    // shown as button 6.
    return PadBindingLabel(1 << bit);
}

std::string ToTitleHint() {
    char text[HintCapacity];
    std::snprintf(text, sizeof text, Tr("%s / Esc / Back : タイトルへ"), ConfirmKeyNames(true).c_str());
    return text;
}

std::string NextHint() {
    char text[HintCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 次へ"), ConfirmKeyNames(true).c_str());
    return text;
}

std::string RankingRowHint(bool rowHasReplay) {
    const std::string choose = UpDownNames();
    // Confirm leads to the title from such a row, and the title hint already names the confirm
    // keys.
    if (!rowHasReplay) return choose + Tr(" : 選ぶ  ") + ToTitleHint();
    char text[HintCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 選ぶ  %s : リプレイを見る  Esc / Back : タイトルへ"), choose.c_str(),
                  ConfirmKeyNames(true).c_str());
    return text;
}

std::string PracticeHint() {
    char text[HintCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 選ぶ　%s : 開始　Esc / Back : タイトルへ"), UpDownNames().c_str(),
                  ConfirmKeyNames(true).c_str());
    return text;
}

std::string RankingPageHint() {
    char text[HintCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 世界ランキング"), BoundKeyName(ActionRight).c_str());
    return text;
}

const char* WorldBoardName(int board) {
    switch (board) {
    case 1: return Tr("ステージ1");
    case 2: return Tr("ステージ2");
    case 3: return Tr("ステージ3");
    // Takes 0 and also any number outside 1 to 3, so callers must check the ends of the board
    // range themselves.
    default: return Tr("ゲーム全体");
    }
}

std::string WorldBoardHint(int board) {
    char text[HintCapacity];
    // Board 0 has no board to its left; asking for the name of -1 would give the whole game's
    // again.
    const char* left = board == 0 ? Tr("このマシン") : WorldBoardName(board - 1);
    // The last board leads nowhere to the right, so that half is left out; board 4 would be named
    // as the whole game.
    if (board >= 3) {
        std::snprintf(text, sizeof text, "%s : %s", BoundKeyName(ActionLeft).c_str(), left);
    } else {
        std::snprintf(text, sizeof text, "%s : %s  %s : %s", BoundKeyName(ActionLeft).c_str(), left,
                      BoundKeyName(ActionRight).c_str(), WorldBoardName(board + 1));
    }
    return text;
}

// Return does nothing in the name entry, so it is not named.
std::string NameEntryHint() {
    const std::string letter = UpDownNames();
    const std::string place = BoundKeyName(ActionLeft) + "/" + BoundKeyName(ActionRight);
    char text[HintCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 文字を選ぶ　%s : 桁を移る　%s : 決定"), letter.c_str(), place.c_str(),
                  ConfirmKeyNames(false).c_str());
    return text;
}

std::string TitleHint() {
    char text[HintCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 選ぶ　%s : 決定　Dを押しながら「Start」: 練習ステージ"),
                  UpDownNames().c_str(), ConfirmKeyNames(true).c_str());
    return text;
}

PressHint::~PressHint() { FontDelete(font_); }

void PressHint::Draw(const std::string& text, int colour) {
    // Made here and not in the constructor, so a scene holding a hint can be built without calling
    // the kit. While font_ is negative, each draw tries again.
    if (font_ < 0) font_ = FontCreate(HintFontFace, HintSize, -1, -1, -1, -1, 0, -1, -1);
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    FontDrawFormat(HintX, HintY, colour, font_, "%s", text.c_str());
}
