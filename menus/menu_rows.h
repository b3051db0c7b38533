#pragma once
// What the menu screens share: rows of labels in the default font with the selected one black and the others
// grey, a cursor that wraps at both ends, the menus' confirm, and the results' roll picture.

#include "scene_services/game_constants.h"

// The results' roll picture, which the ranking shows as its background too.
constexpr const char* RollPicturePath = "img/result2.png";

// The colour of a row and of any value drawn beside it.
int MenuRowColour(bool selected);

// Draws count labels at x, the first at top and each next one spacing lower, in the default font at its
// current size.
void DrawMenuRows(int x, int top, int spacing, const char* const* labels, int count, int cursor);

// cursor brought back into 0..count-1 after a step of one past either end.
int WrapCursor(int cursor, int count);

// Return, Z or the pad's attack binding newly pressed in this frame; once even if several fire together.
bool MenuConfirmPressed();
