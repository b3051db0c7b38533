#pragma once
// For runs of whole games through RunApp: what the player looks at, and the keys of the next frame.

#include <cstdint>
#include <initializer_list>

#include "app/app.h"
#include "gameplay/game_scene.h"
#include "os/keyboard.h"

// The title a game returns to stays inside that game's host, and the next game's host goes inside it, so hosts
// nest one deeper with every game. The innermost host, or null under the frame loop alone.
inline GameScene* InnermostHost() {
    GameScene* innermost = nullptr;
    for (Scenes* shown = CurrentScene; auto* host = dynamic_cast<GameScene*>(shown); shown = host->childScene) {
        innermost = host;
    }
    return innermost;
}

// The scene the player looks at.
inline Scenes* Shown() {
    GameScene* host = InnermostHost();
    return host != nullptr ? host->childScene : CurrentScene;
}

// Only `keys` are down in the next frame.
inline void SetKeys(std::initializer_list<int> keys) {
    uint8_t state[KeyboardStateSize] = {};
    for (int key : keys) state[key] = KeyDownBit;
    UseScriptedKeyboard(state);
}
