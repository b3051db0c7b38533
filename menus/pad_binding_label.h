#pragma once
// How the key configuration shows a pad binding: its number, the binding's bit length ("ボタン5" for the pad's
// first button), and beside it the pad's own name for that button when the pad is a known game controller
// ("ボタン5 (A)"), so that a player reading either finds the button.

#include <string>

std::string PadBindingLabel(int binding);
// The number shown for a binding: its bit length (the bit's position counted from 1 for a one-bit binding),
// 0 for an unbound slot and for any negative value.
int ButtonNumber(int binding);
