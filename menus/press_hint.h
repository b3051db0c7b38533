#pragma once
// The line at the foot of a screen that says what to press there, naming the keys as they are bound and the
// pad's attack by its binding. It draws in a font of its own: the default font's size is state the scenes rely
// on.

#include <string>

// The name of a pad binding as the screens show it: a direction's arrow, a button as the key configuration
// shows it ("ボタン5 (A)"; of a binding of several bits its highest); empty for an unbound slot.
std::string PadBindingName(int binding);

// The keys that confirm: the attack key, then Return when it confirms too, then the pad's attack when it is bound
// ("Z / Return / ボタン5 (A)").
std::string ConfirmKeyNames(bool withReturn);
// The keys bound to up and down, "↑/↓", which choose a row on every list.
std::string UpDownNames();
// The key bound to `action`, then the pad's binding for it when it has one: "C / ボタン6 (B)".
std::string ActionKeyNames(int action);

// Confirm (the attack key, Return, the pad's attack), Escape or the pad's Back: each leads to the title.
std::string ToTitleHint();
// Confirm goes on.
std::string NextHint();
// The practice menu: up and down choose a stage, confirm starts it, Escape or the pad's Back leads to the title.
std::string PracticeHint();
// The ranking table that offers its rows' replays: up and down choose a row; confirm watches the row's replay
// when it has one, else leads to the title, as Escape and the pad's Back do.
std::string RankingRowHint(bool rowHasReplay);
// The title's ranking has two pages, this machine's and the world's: on this machine's, the key bound to right
// and the page it leads to; the pad's direction, an arrow too, goes unsaid, as up and down's do.
std::string RankingPageHint();
// The World page's boards (the whole game's, 0, and each stage's, 1 to 3): where the keys bound to left (this
// machine's page from the whole game's board) and right (none from the last) lead from `board`.
std::string WorldBoardHint(int board);
// A board's name as the World page shows it: "ゲーム全体", "ステージ1"...
const char* WorldBoardName(int board);
// The name entry: up and down step the letter, left and right move between the letters, attack saves.
std::string NameEntryHint();
// The title: up and down choose, confirm goes, and D held on "Start" starts the training stage (which the
// practice menu also lists).
std::string TitleHint();

class PressHint {
public:
    PressHint() = default;
    // Deletes the font, so that visits to a screen never use up the kit's fonts.
    ~PressHint();
    PressHint(const PressHint&) = delete;
    PressHint& operator=(const PressHint&) = delete;

    // Draws text at the foot of the screen, the font made on the first draw.
    void Draw(const std::string& text, int colour);

private:
    int font_ = -1;
};
