#pragma once
// Every screen of the game is a scene, updated and drawn once a frame by whoever owns it: the frame loop for
// the current scene, a GameScene for its child.

#include "shell/game_constants.h"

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
    // Releases nothing of the base; in particular childScene is the host's own business.
    virtual ~Scenes() = default;

    int width = ScreenWidth;
    int height = ScreenHeight;
    Scenes* childScene = nullptr;  // owned; only a GameScene hosts
    Scenes* nextScene = nullptr;   // owned until handed over; set only on a GameScene, by its child
};
