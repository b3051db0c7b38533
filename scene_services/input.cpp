#include "scene_services/input.h"

#include <algorithm>
#include <cstring>

#include "kit/kit.h"
#include "scene_services/game_watchers.h"

FrameInput Input;
uint8_t (&KeyNow)[KeyboardStateSize] = Input.keyNow;
uint8_t (&KeyPrev)[KeyboardStateSize] = Input.keyPrev;
int& PadNow = Input.padNow;
int& PadPrev = Input.padPrev;
int (&PadBindings)[PadBindingCount] = Input.padBindings;
KeyBindingTable& KeyBindings = Input.keyBindings;

namespace {

bool IsKeyCode(int key) { return key >= 0 && key < KeyboardStateSize; }

bool FocusLost = false;

}  // namespace

bool TakeInputSnapshot() {
    std::memcpy(KeyPrev, KeyNow, sizeof KeyNow);
    // A keyboard that cannot be read counts as no key down, rather than the last state held forever.
    if (!GetKeyboardState(KeyNow)) std::memset(KeyNow, 0, sizeof KeyNow);
    if ((KeyNow[VK_MENU] & KeyDownBit) != 0) KeyNow[VK_RETURN] &= static_cast<uint8_t>(~KeyDownBit);
    if (FocusLost) KeyNow[FocusLostKey] = KeyDownBit;
    FocusLost = false;
    PadPrev = PadNow;
    PadNow = PadState(FirstPad);
    return TellInputTaken();
}

void NoteFocusLost() { FocusLost = true; }

void ForgetFreshPresses() {
    std::memcpy(KeyPrev, KeyNow, sizeof KeyNow);
    PadPrev = PadNow;
}

bool KeyPressed(int key) {
    return IsKeyCode(key) && (KeyNow[key] & KeyDownBit) != 0 && (KeyPrev[key] & KeyDownBit) == 0;
}

bool KeyHeld(int key) { return IsKeyCode(key) && (KeyNow[key] & KeyDownBit) != 0; }

bool PadPressed(int binding) { return (PadNow & binding & ~PadPrev) != 0; }

bool PadHeld(int binding) { return (PadNow & binding) != 0; }

bool IsFixedKey(int key) {
    return key == VK_ESCAPE || key == VK_RETURN || key == VK_F11 || key == VK_F12 || key == PracticeStageKey;
}

// The keyboard page and "keyboard.txt" go by this one rule, so what the page refuses is never in force: a file
// that binds a fixed key, or a code no key makes, is passed over whole, as one that leaves an action without a
// key is. That holds for D and F12 too, though earlier versions let the page bind them: an action on D would
// start the practice stage from every Start it confirms, one on F12 would save a screenshot with every press,
// and a code no key makes leaves its action with no key at all.
bool KeyBindingsUsable(const KeyBindingTable& bindings) {
    for (size_t action = 0; action < bindings.size(); ++action) {
        const int key = bindings[action];
        if (!IsKeyboardKey(key) || IsFixedKey(key)) return false;
        if (std::find(bindings.begin(), bindings.begin() + action, key) != bindings.begin() + action) return false;
    }
    return true;
}

bool IsFixedPadButton(int binding) { return binding == PausePadBit || binding == GiveUpPadBit; }

bool BackPressed() { return KeyPressed(VK_ESCAPE) || PadPressed(GiveUpPadBit); }

bool ActionPressed(int action) {
    return KeyPressed(KeyBindings[action]) || (action < PadActionCount && PadPressed(PadBindings[action]));
}

bool ActionHeld(int action) {
    return KeyHeld(KeyBindings[action]) || (action < PadActionCount && PadHeld(PadBindings[action]));
}
