/*
 * Keeps one list of watcher pointers, which it does not own, and passes each event down it in
 * order, so a watcher must be removed before it is destroyed and must not add or remove any while
 * being told.
 */
#include "scene_services/game_watchers.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<GameWatcher*>& Watchers() {
    static std::vector<GameWatcher*> watchers;
    return watchers;
}

}  // namespace

void AddGameWatcher(GameWatcher* watcher) {
    auto& watchers = Watchers();
    if (std::find(watchers.begin(), watchers.end(), watcher) == watchers.end()) watchers.push_back(watcher);
}

void RemoveGameWatcher(GameWatcher* watcher) { std::erase(Watchers(), watcher); }

void TellGameBegins(const Scenes* host, int stage, bool practice) {
    for (GameWatcher* watcher : Watchers()) watcher->GameBegins(host, stage, practice);
}

void TellScreenLeaves(const Scenes* host) {
    for (GameWatcher* watcher : Watchers()) watcher->ScreenLeaves(host);
}

void TellGameEnds(const Scenes* host, bool inPlay) {
    for (GameWatcher* watcher : Watchers()) watcher->GameEnds(host, inPlay);
}

bool TellInputTaken() {
    bool goOn = true;
    // The call stands left of &&, so watchers after one that said false are still told.
    for (GameWatcher* watcher : Watchers()) goOn = watcher->InputTaken() && goOn;
    return goOn;
}
