#pragma once
// The pad key configuration: a pad button for each of the eight game actions. The screen is worked with the
// arrow keys and Return, or with the pad's up, down and attack; a pad button pressed on a binding row binds it. Edits go straight
// into PadBindings, so they are in force everywhere at once; OK makes them lasting in "data/keycon.txt",
// cancel puts back what that file holds.

#include "shell/scenes.h"

// Rows 0 to 7 are the action slots of PadBindings in slot order; then these.
constexpr int KeyConBindingRows = 8;
constexpr int KeyConRowDefaults = 8;
constexpr int KeyConRowOk = 9;
constexpr int KeyConRowCancel = 10;
constexpr int KeyConRowCount = 11;
constexpr int NoWaitingRow = -1;

// PadBindings as the defaults row sets them: pad up, right, down, left, buttons 1, 2, 5 and 7, the reserved
// slots cleared.
constexpr int DefaultPadBindings[] = {8, 4, 1, 2, 16, 32, 256, 1024, 0, 0, 0, 0};

// The number shown for a binding: its bit length (the bit's position counted from 1 for a one-bit binding),
// 0 for an unbound slot and for any negative value.
int ButtonNumber(int binding);

class KeyConScene : public Scenes {
public:
    // Sets the default font to the menu size the draw relies on.
    KeyConScene();

    // Gives a new TitleScene for OK and cancel, this scene otherwise. Return or the pad's attack confirms; Z does
    // not.
    Scenes* update(Scenes* host) override;
    void draw() override;

    int cursor = 0;
    // The binding row waiting for a pad button after the pad's attack chose it; NoWaitingRow when none.
    int waitingRow = NoWaitingRow;

private:
    void CapturePadButton();
};
