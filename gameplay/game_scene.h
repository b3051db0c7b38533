#pragma once
// The host of a game: it owns the action scene as its child and passes update and draw on to it. Whatever
// the child hands over to (game over, results, ranking, the title after them) becomes its new child; it
// gives up only when its child returns null, handing over to its own nextScene. A game it makes from a stage is
// followed by the game watchers from its first frame until it hands over to a title, or a practice to the
// practice menu (game_watchers.h).
//
// The host also pauses play: the pause key (P unless rebound) or the pad's Start button, or the window losing
// the focus, while the child is pausable. A paused child is neither updated nor drawn: its last frame stays on
// screen, dimmed, with what the player can do. The pause key or Start resumes, Escape gives up to the title (a
// practice to the practice menu) as it does in play, and so does the pad's Back button, so a player with only a
// pad can leave a game too. Start and Back are PausePadBit and GiveUpPadBit (scene_services/input.h).

#include "scene_services/scenes.h"

class GameScene : public Scenes {
public:
    // Makes the action scene at stage (1, or 0 for the practice stage) as its child; with `practice`, a
    // practice of that one stage (MakePracticeGameScene).
    explicit GameScene(int stage, bool practice = false);
    // Hosts a scene made elsewhere, taking ownership of it.
    explicit GameScene(Scenes* child);

    // Its own host argument is not used: the child is always updated with this scene as host.
    Scenes* update(Scenes* host) override;
    void draw() override;
    // In the game's own flow a host goes only after its child has ended. One destroyed with its child still
    // running (the window closed mid-game) takes the child, and any scene waiting in nextScene, with it.
    ~GameScene() override;

    bool Paused() const { return paused_; }
    bool HostsPractice() const { return practice_; }

private:
    void Pause();
    void Resume();
    Scenes* GiveUp();
    void DrawPauseOverlay();
    void FreePauseFonts();

    bool practice_ = false;
    int stage_ = FirstStage;  // where a game made here from a stage starts
    bool paused_ = false;
    bool overlayShown_ = false;  // the dimmed frame stands in the back buffer
    int titleFont_ = -1;  // the pause's fonts, made by its first draw and freed as it ends
    int hintFont_ = -1;
};
