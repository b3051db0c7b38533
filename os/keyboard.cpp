/*
 * Turns SDL's key state into the 256-byte state indexed by virtual-key codes, and names those
 * codes. Reading the state walks SDL's scancodes, translates each one held down and marks its
 * code, plus the code shared by both sides for Shift, Ctrl and Alt. Translation goes first by the
 * letter the layout gives, then by position, from a table built on first use. The same table
 * decides which codes count as keyboard keys. While a scripted state is set, it is copied out
 * instead and SDL is not asked.
 */
#include "os/keyboard.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "os/os_local.h"

namespace {

constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_PAUSE = 0x13;
// Keypad digits and function keys have consecutive codes, so only the first of each run is named
// and the rest are counted from it.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_F1 = 0x70;
constexpr int FunctionKeyCount = 12;
constexpr int DigitCount = 10;
constexpr int LetterCount = 26;

// Several positions may share one code: Return and keypad Enter both give VK_RETURN.
struct KeyPosition {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys by position, apart from the letters and digits, which follow from the order of their scancodes.
constexpr KeyPosition NamedKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},   {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},  {SDL_SCANCODE_TAB, VK_TAB},         {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_LEFT, VK_LEFT},       {SDL_SCANCODE_UP, VK_UP},           {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},       {SDL_SCANCODE_LSHIFT, VK_LSHIFT},   {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},  {SDL_SCANCODE_RCTRL, VK_RCONTROL},  {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_RALT, VK_RMENU},      {SDL_SCANCODE_PAGEUP, VK_PRIOR},    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},         {SDL_SCANCODE_HOME, VK_HOME},       {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},   {SDL_SCANCODE_PAUSE, VK_PAUSE},
};

// SDL numbers the digit row 1..9 then 0, the keypad likewise.
int DigitIndex(int scancode, int firstOne) {
    // The key for 9 has offset 8 and gives 9; the key for 0 has offset 9 and gives (9 + 1) % 10 =
    // 0. A scancode outside the run gives -1.
    const int offset = scancode - firstOne;
    if (offset < 0 || offset >= DigitCount) return -1;
    return (offset + 1) % DigitCount;
}

// Fills the code for each scancode; entries left at 0 are positions without a code. The loops rely
// on SDL numbering letters A to Z, each digit run and F1 to F12 without gaps.
std::array<int, SDL_NUM_SCANCODES> BuildPositionTable() {
    std::array<int, SDL_NUM_SCANCODES> table{};
    for (int letter = 0; letter < LetterCount; ++letter) table[SDL_SCANCODE_A + letter] = 'A' + letter;
    for (int scancode = SDL_SCANCODE_1; scancode <= SDL_SCANCODE_0; ++scancode) {
        table[scancode] = '0' + DigitIndex(scancode, SDL_SCANCODE_1);
    }
    for (int scancode = SDL_SCANCODE_KP_1; scancode <= SDL_SCANCODE_KP_0; ++scancode) {
        table[scancode] = VK_NUMPAD0 + DigitIndex(scancode, SDL_SCANCODE_KP_1);
    }
    for (int key = 0; key < FunctionKeyCount; ++key) table[SDL_SCANCODE_F1 + key] = VK_F1 + key;
    for (const KeyPosition& key : NamedKeys) table[key.scancode] = key.virtualKey;
    return table;
}

const std::array<int, SDL_NUM_SCANCODES>& PositionTable() {
    static const std::array<int, SDL_NUM_SCANCODES> table = BuildPositionTable();
    return table;
}

bool IsLetterPosition(int scancode) {
    return scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
}

bool Scripted = false;
std::array<uint8_t, KeyboardStateSize> ScriptedState{};

}  // namespace

// Letters follow the layout: the key at the Q position of a French keyboard types 'a' and so gives
// 'A'. Other keys go by position, so the French digit row still gives digits although it types
// symbols unshifted. An unknown keycode also falls back to position, even for a letter. The result
// is 0 when there is no code.
int VirtualKeyOf(int scancode, int keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    // A letter position whose layout puts a symbol there (',' on a French M key) is not a letter key.
    if (IsLetterPosition(scancode) && keycode != SDLK_UNKNOWN) return 0;
    return PositionTable()[scancode];
}

// Gives 0 for a key without sides, which callers use as the test for a sided key.
int GenericVirtualKeyOf(int virtualKey) {
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return 0;
    }
}

bool GetKeyboardState(uint8_t* state) {
    if (state == nullptr) return false;
    if (Scripted) {
        std::memcpy(state, ScriptedState.data(), KeyboardStateSize);
        return true;
    }
    std::memset(state, 0, KeyboardStateSize);
    // Without a display there is no keyboard: nothing is down.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return true;
    // SDL's own key state, kept up to date by the message pump, so no focus or key message is needed to see it.
    int scancodeCount = 0;
    const Uint8* down = SDL_GetKeyboardState(&scancodeCount);
    // Bounded twice: by the length of SDL's array and by the scancodes the position table covers.
    for (int scancode = 0; scancode < scancodeCount && scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (down[scancode] == 0) continue;
        const int virtualKey = VirtualKeyOf(scancode, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
        if (virtualKey == 0) continue;
        // Several keys can reach one byte, as both Shifts do with VK_SHIFT, so a key that is up is
        // skipped and never clears what another has set.
        state[virtualKey] |= KeyDownBit;
        if (const int generic = GenericVirtualKeyOf(virtualKey)) state[generic] |= KeyDownBit;
    }
    return true;
}

std::string KeyName(int key) {
    static const std::pair<int, const char*> NamedCodes[] = {
        {VK_RETURN, "Return"}, {VK_ESCAPE, "Esc"},    {VK_BACK, "Backspace"}, {VK_TAB, "Tab"},
        {VK_SPACE, "Space"},   {VK_SHIFT, "Shift"},   {VK_CONTROL, "Ctrl"},   {VK_MENU, "Alt"},
        {VK_UP, "↑"},          {VK_RIGHT, "→"},       {VK_DOWN, "↓"},         {VK_LEFT, "←"},
        {VK_PRIOR, "PageUp"},  {VK_NEXT, "PageDown"}, {VK_END, "End"},        {VK_HOME, "Home"},
        {VK_INSERT, "Insert"}, {VK_DELETE, "Delete"}, {VK_PAUSE, "Pause"},
    };
    // Letter and digit codes are their own ASCII characters. The runs after them count from their
    // first code: 0x63 gives "Num3", and 0x74 gives "F5" because function keys count from 1.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    if (key >= VK_NUMPAD0 && key < VK_NUMPAD0 + DigitCount) return "Num" + std::to_string(key - VK_NUMPAD0);
    if (key >= VK_F1 && key < VK_F1 + FunctionKeyCount) return "F" + std::to_string(key - VK_F1 + 1);
    for (const auto& [code, name] : NamedCodes) {
        if (code == key) return name;
    }
    return "#" + std::to_string(key);
}

bool IsOneSideOfAKey(int key) { return GenericVirtualKeyOf(key) != 0; }

bool IsKeyboardKey(int key) {
    static const std::array<bool, KeyboardStateSize> keys = [] {
        std::array<bool, KeyboardStateSize> table{};
        for (int virtualKey : PositionTable()) {
            table[virtualKey] = true;
            // For a key without sides this marks entry 0, as do positions without a code, so entry
            // 0 must be cleared after the loop.
            table[GenericVirtualKeyOf(virtualKey)] = true;
        }
        table[0] = false;  // the positions the desktop has no code for
        return table;
    }();
    // The range is tested before the lookup, so a negative code or one of 256 and above gives
    // false.
    return key >= 0 && key < KeyboardStateSize && keys[key];
}

void UseScriptedKeyboard(const uint8_t* state) {
    // Null only drops the flag; the old bytes stay unread until the next scripted state overwrites
    // them.
    Scripted = state != nullptr;
    if (Scripted) std::memcpy(ScriptedState.data(), state, KeyboardStateSize);
}
