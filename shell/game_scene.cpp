#include "shell/game_scene.h"

#include "os/language.h"
#include "gameplay/game_act_scene.h"
#include "os/message_box.h"

GameScene::GameScene(int stage) : GameScene(new GameActScene(stage)) {}

GameScene::GameScene(Scenes* child) { childScene = child; }

Scenes* GameScene::update(Scenes*) {
    if (childScene == nullptr) {
        MessageBoxA(nullptr, Tr("ChildSceneがNULL"), Tr(ErrorBoxCaption), MB_OK);
        return nullptr;
    }
    Scenes* next = childScene->update(this);
    if (next == childScene) return this;
    // The child leaves at once, before this frame's draw: a GameScene whose child ended draws nothing.
    delete childScene;
    childScene = next;
    if (next == nullptr) {
        Scenes* successor = nextScene;
        nextScene = nullptr;
        return successor;
    }
    return this;
}

GameScene::~GameScene() {
    delete childScene;
    delete nextScene;
}

void GameScene::draw() {
    if (childScene != nullptr) childScene->draw();
}
