#pragma once
// The keyboard as one 256-byte state indexed by desktop virtual-key codes; bit 0x80 set means down.

#include <cstdint>
#include <string>

constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
// Letters and digits use their upper-case ASCII codes: 'A' = 0x41, '0' = 0x30.

constexpr int KeyboardStateSize = 256;
constexpr uint8_t KeyDownBit = 0x80;

// Copies the current state of all keys into state[0..255]; false if the keyboard cannot be read (no buffer).
// Left and right shift and control also set VK_SHIFT and VK_CONTROL. Without a display nothing is down.
bool GetKeyboardState(uint8_t* state);

// The key as its cap reads ("Z", "Space", "F5", "↑"); "#<code>" for a code no key of the keyboard gives.
std::string KeyName(int key);
// A left or right Shift, Ctrl or Alt, which also sets the code both sides share (VK_SHIFT for left Shift).
bool IsOneSideOfAKey(int key);
// A code that some key of the keyboard sets in the state (the codes GetKeyboardState can report), as opposed to
// a code no key has or one the game puts into its input of its own.
bool IsKeyboardKey(int key);

// Tests and recorded runs replace the real keyboard with a scripted state: the 256 bytes are copied, so call
// again for every change. Null goes back to the real keyboard.
void UseScriptedKeyboard(const uint8_t* state);
