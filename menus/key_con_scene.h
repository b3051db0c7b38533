#pragma once
// The key configuration, on two pages in one style. The pad page binds a pad button to each of the eight game
// actions; the keyboard page a keyboard key. The screen is worked with the arrow keys and Return, or with the
// pad's up, down and attack. Edits go straight into PadBindings and KeyBindings, so they are in force
// everywhere at once; OK makes both lasting ("keycon.txt", "keyboard.txt"), cancel (or Escape, or the pad's
// Back) puts back what the files hold.

#include "scene_services/scenes.h"

// Pad page rows: 0 to 7 are the action slots of PadBindings in slot order; then these.
constexpr int KeyConBindingRows = 8;
constexpr int KeyConRowKeyboardPage = 8;
constexpr int KeyConRowDefaults = 9;
constexpr int KeyConRowOk = 10;
constexpr int KeyConRowCancel = 11;
constexpr int KeyConRowCount = 12;
// The keyboard page has as many binding rows as KeyBindings has keys, then the same four rows: to the other
// page, defaults, OK, cancel.
constexpr int KeyConPadPage = 0;
constexpr int KeyConKeyboardPage = 1;
constexpr int NoWaitingRow = -1;


class KeyConScene : public Scenes {
public:
    // Sets the default font to the menu size the draw relies on.
    KeyConScene();

    // Gives a new TitleScene for OK and cancel (Escape or the pad's Back too, when no row waits), this scene
    // otherwise. Return or the pad's attack confirms; Z does not.
    Scenes* update(Scenes* host) override;
    void draw() override;

    int page = KeyConPadPage;
    int cursor = 0;
    // The binding row waiting for a pad button (pad page) or a key (keyboard page) after it was chosen;
    // NoWaitingRow when none.
    int waitingRow = NoWaitingRow;
    // Why the last key was refused, shown under the rows until the next one is bound; null when none. For a key
    // another action has, that action (its "%s"), else NoWaitingRow.
    const char* refusal = nullptr;
    int refusedFor = NoWaitingRow;

    int BindingRows() const;
    int RowCount() const { return BindingRows() + 4; }

private:
    Scenes* Choose();
    // Puts back the bindings the files hold and leaves for the title.
    Scenes* Cancel();
    void CapturePadButton();
    void CaptureKey();
};
