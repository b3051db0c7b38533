#pragma once
// The seam through which the floors above follow a game without the scenes or the input naming them: a
// watcher is told when a game hosted by a GameScene begins, when one of its screens hands over, when it ends,
// and once a frame when the input snapshot has been taken, which it may put its own input in place of. The
// replays record and play back games through it; the frame log marks screen switches.

class Scenes;

class GameWatcher {
public:
    virtual ~GameWatcher() = default;
    // A GameScene has just made the action scene of a game starting at `stage`; `practice`: a practice of that
    // one stage, which ends at the practice menu.
    virtual void GameBegins(const Scenes* /*host*/, int /*stage*/, bool /*practice*/) {}
    // The host's child is about to hand over to the next screen: its last state counts.
    virtual void ScreenLeaves(const Scenes* /*host*/) {}
    // The game hosted by `host` ends: left in play (inPlay: Escape, or its screens handed over to a title or,
    // for a practice, to the practice menu), or
    // its host is destroyed with it still running (the window closed). A host may say so more than once.
    virtual void GameEnds(const Scenes* /*host*/, bool /*inPlay*/) {}
    // The frame's input is in KeyNow and PadNow; a watcher may replace it. false: a replay being played has no
    // more frames, and the frame loop ends.
    virtual bool InputTaken() { return true; }
};

// Watchers are told in the order they were added; adding one twice adds it once.
void AddGameWatcher(GameWatcher* watcher);
void RemoveGameWatcher(GameWatcher* watcher);

void TellGameBegins(const Scenes* host, int stage, bool practice);
void TellScreenLeaves(const Scenes* host);
void TellGameEnds(const Scenes* host, bool inPlay);
// Every watcher is told; false when any of them says the frames are over.
bool TellInputTaken();
