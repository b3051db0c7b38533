#pragma once
// The host of a game: it owns the action scene as its child and passes update and draw on to it. Whatever
// the child hands over to (game over, results, ranking, the title after them) becomes its new child; it
// gives up only when its child returns null, handing over to its own nextScene. A game it makes from a stage is
// recorded from its first frame until it hands over to a title (see replay_session.h).

#include "shell/scenes.h"

class GameScene : public Scenes {
public:
    // Makes the action scene at stage (1, or 0 for the practice stage) as its child.
    explicit GameScene(int stage);
    // Hosts a scene made elsewhere, taking ownership of it.
    explicit GameScene(Scenes* child);

    // Its own host argument is not used: the child is always updated with this scene as host.
    Scenes* update(Scenes* host) override;
    void draw() override;
    // In the game's own flow a host goes only after its child has ended. One destroyed with its child still
    // running (the window closed mid-game) takes the child, and any scene waiting in nextScene, with it.
    ~GameScene() override;
};
