#pragma once
// The input snapshot. Scenes never ask the keyboard or the pad directly: once a frame, before the update, the
// loop copies both into the frame's input beside the previous frame's copy, so every scene of a frame sees the
// same input.

#include <array>
#include <cstdint>

#include "os/keyboard.h"

// Action slots of PadBindings; slots 8 to 11 are stored, read and written with the others and used by nothing.
constexpr int ActionUp = 0;
constexpr int ActionRight = 1;
constexpr int ActionDown = 2;
constexpr int ActionLeft = 3;
constexpr int ActionAttack = 4;  // also confirm in menus
constexpr int ActionEvolve = 5;
constexpr int ActionSelectLeft = 6;
constexpr int ActionSelectRight = 7;
constexpr int PadBindingCount = 12;
// The actions up to here have a pad binding and a keyboard key; pause has a key only (the pad's Start pauses:
// PausePadBit).
constexpr int PadActionCount = 8;
constexpr int ActionPause = 8;
constexpr int KeyBindingCount = 9;

// PadBindings as the key configuration's defaults row sets them: pad up, right, down, left, A, B and the left and
// right shoulders (buttons 5, 6, 9 and 11 on the key configuration), the reserved slots cleared.
constexpr int DefaultPadBindings[PadBindingCount] = {8, 4, 1, 2, 16, 32, 256, 1024, 0, 0, 0, 0};
// For each action the virtual-key code of its keyboard key. The fixed keys (IsFixedKey) are never among them.
using KeyBindingTable = std::array<int, KeyBindingCount>;
// The default keys, for every action no "keyboard.txt" gives a key: the arrows, Z attack, C evolve, A and S
// the choice, P pause.
constexpr KeyBindingTable DefaultKeyBindings = {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, 'Z', 'C', 'A', 'S', 'P'};

// What the frame's scenes read: the keyboard and pad 1 of this frame and the one before, and the bindings that
// make actions of them. One value, so that it is put aside and back whole: a replay watched inside the game has
// the game read its recorded input and bindings for a frame, and the player's own come back after it.
struct FrameInput {
    uint8_t keyNow[KeyboardStateSize] = {};   // keyboard state by virtual-key code, bit KeyDownBit = down
    uint8_t keyPrev[KeyboardStateSize] = {};  // keyNow of the frame before
    int padNow = 0;                           // pad 1 as PadState gives it
    int padPrev = 0;
    // For each action slot the pad bit that triggers it; 0 binds nothing, so until "keycon.txt" (the player's,
    // else the shipped one: settings_files.h) is read only the keyboard works.
    int padBindings[PadBindingCount] = {};
    KeyBindingTable keyBindings = DefaultKeyBindings;
};
extern FrameInput Input;
// Input's parts, by the names the scenes read them by.
extern uint8_t (&KeyNow)[KeyboardStateSize];
extern uint8_t (&KeyPrev)[KeyboardStateSize];
extern int& PadNow;
extern int& PadPrev;
extern int (&PadBindings)[PadBindingCount];
extern KeyBindingTable& KeyBindings;

// KeyPrev <- KeyNow, keyboard into KeyNow, PadPrev <- PadNow, pad 1 into PadNow. Only the frame loop calls it.
// The game watchers are told (game_watchers.h): a game being recorded keeps this input, a replay being played
// puts its own in place. false when a replay has no more frames to play: the frame loop then ends.
// Enter with Alt held switches fullscreen and is not a key of the game: KeyNow shows it up.
bool TakeInputSnapshot();
// A code no key has: down in the one snapshot after the window lost the focus. A game in play pauses on it, and
// being input it is recorded and replayed with the rest.
constexpr int FocusLostKey = 0x07;
// Told by the window procedure: the window lost the focus.
void NoteFocusLost();
// KeyPrev <- KeyNow, PadPrev <- PadNow: nothing held now counts as pressed in this frame. For a game resuming
// from its pause, so that keys held through the pause do not act as fresh presses.
void ForgetFreshPresses();

// Down now and up in the previous frame.
bool KeyPressed(int key);
// Down now.
bool KeyHeld(int key);
// The bound bit went from clear to set, whatever the other bits do. A binding of 0 never fires.
bool PadPressed(int binding);
bool PadHeld(int binding);

// Held on the title's "Start", starts the practice stage instead of the first.
constexpr int PracticeStageKey = 'D';
// Escape, Return, the window keys F11 (with Alt+Enter) and F12, and the practice stage's key keep their meaning
// whatever the bindings: they are never bound.
bool IsFixedKey(int key);
// Every action has a key of its own: each a code a key of the keyboard makes, none fixed, no two the same.
bool KeyBindingsUsable(const KeyBindingTable& bindings);

// The pad bit that pauses and resumes play: Start (button 14 on the key configuration).
constexpr int PausePadBit = 0x10 << 9;
// The pad bit that goes back (from a screen that has a back, and gives up a paused game): Back / Select (button
// 13 on the key configuration).
constexpr int GiveUpPadBit = 0x10 << 8;
// The pad's shoulder buttons, LB and RB (buttons 9 and 11 on the key configuration), which page lists and step
// stages back and forth in a watched replay whatever the bindings (they choose the evolution by default too).
constexpr int LeftShoulderPadBit = 0x10 << 4;
constexpr int RightShoulderPadBit = 0x10 << 6;
// Start and Back keep their meaning whatever the bindings: the key configuration binds no action to them.
bool IsFixedPadButton(int binding);
// Escape or the pad's Back newly pressed: the way back from any screen that has one.
bool BackPressed();

// The action's key or its pad binding pressed (held); either or both count as one.
bool ActionPressed(int action);
bool ActionHeld(int action);
