#pragma once
// The sound settings, with the display, the language and the world ranking: music and effect volumes in
// percent, the way to the pad key configuration, window or fullscreen, the window's size, the language of the
// texts, the world ranking off or on and its server's address, OK and cancel.
// Nothing plays here: a saved volume is heard from the next scene that reads the file. The display and the
// language change at once, as left and right choose them, so the player sees what they choose; OK keeps what
// the player changed here (the volumes always) in the per-user files, and cancel, Escape or the pad's Back puts
// back what the screen opened with, in force and in the files. Leaving for the key configuration drops the
// changes as cancel does: the way back is through a new title and a new ConfigScene.
//
// A confirm on the server's row edits the address with the keyboard: typed text is added, Backspace takes the
// last character back, Return keeps an address that begins with http:// or https:// and Escape (or the pad's
// Back) leaves it as it was; meanwhile no other key acts. The world ranking and its address are kept in
// "ranking.txt" on OK, as the volumes are.

#include <string>

#include "os/language.h"
#include "scene_services/display_settings.h"
#include "scene_services/scenes.h"
#include "scene_services/settings_files.h"

// Rows, top to bottom.
constexpr int ConfigRowMusic = 0;
constexpr int ConfigRowEffect = 1;
constexpr int ConfigRowKeyConfig = 2;
constexpr int ConfigRowDisplay = 3;
constexpr int ConfigRowWindowSize = 4;
constexpr int ConfigRowLanguage = 5;
constexpr int ConfigRowWorldRanking = 6;
constexpr int ConfigRowRankingServer = 7;
constexpr int ConfigRowOk = 8;
constexpr int ConfigRowCancel = 9;
constexpr int ConfigRowCount = 10;

class ConfigScene : public Scenes {
public:
    // Sets the default font to the menu size the draw relies on.
    ConfigScene();
    // Ends an edit of the address left unfinished (the window closed meanwhile).
    ~ConfigScene() override;

    // Reads the volumes and notes the display and language in force on the first call. Left and right act
    // while held on the volumes, one percent a frame, and once a press on the display, size and language rows,
    // through their choices in a ring. Gives a new KeyConScene, a new TitleScene (OK, cancel) or this scene.
    Scenes* update(Scenes* host) override;
    void draw() override;

    int cursor = ConfigRowMusic;
    int musicPercent = 0;
    int effectPercent = 0;
    // Until the first update the percents are not read yet and the draw leaves the values out, rather than show
    // numbers that are not the player's.
    bool loaded = false;
    // What the screen opened with: in force, and as "window.txt" held it.
    DisplaySettings openedDisplay;
    DisplaySettings openedDisplayFile;
    const char* openedLanguage = Japanese;
    // The world ranking as this screen shows it, and as "ranking.txt" held it when it opened.
    RankingSettings ranking;
    RankingSettings openedRanking;
    // The address being edited; `editing` while the keyboard writes it.
    bool editing = false;
    std::string editedAddress;
    bool addressRefused = false;  // Return on an address that cannot be a server's

private:
    // The scene the row under the cursor leads to, or null for the rows that confirm ignores.
    Scenes* Choose();
    void AdjustVolume();
    void SwitchChoice();
    void StartEditing();
    // One frame of the edit: the typed text, then Return or Escape.
    void UpdateEditing();
    void DrawRankingRows() const;
    void KeepChanges();
    void PutBack();
};
