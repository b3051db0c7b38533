#pragma once
// Typed text, for a screen where the player writes a line (the world ranking's server address): while on, the
// characters the desktop types (through its keyboard layout and input method) are gathered in the order they
// come, with a '\b' for each Backspace, auto-repeats included. Off, typed text is dropped as before.

#include <string>

void StartTextInput();
void StopTextInput();
bool TextInputOn();
// What was typed since the last call, UTF-8 with '\b' for Backspace; empty when off.
std::string TakeTypedText();
// Tests: `text` as if typed (while on).
void TypeText(const std::string& text);
