#pragma once
// Every screen of the game is a scene, updated and drawn once a frame by whoever owns it: the frame loop for
// the current scene, a GameScene for its child.

#include "scene_services/game_constants.h"
#include "units/state_digest.h"

// How a practice ended, as the practice menu it comes back to shows it: given up (Escape, or from the pause;
// also the menu opened from the title), its stage cleared, or its last life lost.
enum class PracticeEnd { GivenUp, Cleared, Lost };

// What a screen of a game shows of the game's progress, for whoever keeps account of a game (the replays).
struct GameProgress {
    enum class Screen { Other, Play, GameOver, Results, Ranking, PracticeMenu };
    Screen screen = Screen::Other;
    // Play.
    int lives = 0;
    int form = 0;
    bool stageCleared = false;  // the stage's clear sequence is under way
    int stage = 0;
    int stageFrames = 0;        // the stage's time: the boss fight's frames
    // Results.
    int totalFrames = 0;
    int characterValue = NoCharacter;
    // Ranking: the name being entered, its letters (not a string: no terminating zero).
    const char* rankLetters = nullptr;
    // Practice menu: how the practice it came back from ended.
    PracticeEnd practiceEnd = PracticeEnd::GivenUp;
};

class Scenes {
public:
    Scenes() = default;
    Scenes(const Scenes&) = delete;
    Scenes& operator=(const Scenes&) = delete;

    // Advances one frame and names the scene to be current next:
    // - this scene: it stays current;
    // - a new scene: ownership passes to the caller, which destroys this scene and puts the new one in its place;
    // - null: this scene has finished without a successor (the program ends, or a GameScene hands over to
    //   its own nextScene).
    // host is the GameScene calling this one as its child, or null under the frame loop. A hosted scene may
    // end the hosting by putting a new scene into host->nextScene and returning null.
    virtual Scenes* update(Scenes* host) = 0;
    // Paints the whole screen; nothing clears the back buffer between frames.
    virtual void draw() = 0;
    // Whether a GameScene hosting this scene may pause it now: only while play goes on.
    virtual bool Pausable() const { return false; }
    // Told by the hosting GameScene as it pauses (true) and resumes (false) this scene, whose update then
    // stops being called: the scene holds what runs without its updates, such as its music.
    virtual void HoldForPause(bool /*paused*/) {}
    // Adds the play state the scene holds, its units' included; what only shows (pictures, fonts, texts) is left
    // out. A screen that holds none adds nothing: what it draws at random still shows in the draw count.
    virtual void Digest(StateDigest& /*state*/) const {}
    // Says which screen of a game this is and what it shows of the game's progress.
    virtual void ReportProgress(GameProgress& /*progress*/) const {}
    // Releases nothing of the base; in particular childScene is the host's own business.
    virtual ~Scenes() = default;

    int width = ScreenWidth;
    int height = ScreenHeight;
    Scenes* childScene = nullptr;  // owned; only a GameScene hosts
    Scenes* nextScene = nullptr;   // owned until handed over; set only on a GameScene, by its child
};
