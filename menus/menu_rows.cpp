/*
 * Draws the menus' label rows, wraps their cursor and reads their confirm, holding no state of its
 * own.
 */
#include "menus/menu_rows.h"

#include "kit/kit.h"
#include "os/language.h"
#include "scene_services/input.h"

int MenuRowColour(bool selected) { return selected ? GfxColor(0, 0, 0) : GfxColor(128, 128, 128); }

void DrawMenuRows(int x, int top, int spacing, const char* const* labels, int count, int cursor) {
    for (int row = 0; row < count; ++row) {
        TxtDraw(x, top + spacing * row, Tr(labels[row]), MenuRowColour(row == cursor), 0);
    }
}

// Jumps to the opposite end instead of taking a remainder: with 4 rows, 6 gives 0, not 2.
int WrapCursor(int cursor, int count) {
    if (cursor < 0) return count - 1;
    if (cursor >= count) return 0;
    return cursor;
}

bool MenuConfirmPressed() {
    return KeyPressed(VK_RETURN) || ActionPressed(ActionAttack);
}
