#include "shell/game_scene.h"

#include "os/language.h"
#include "gameplay/game_act_scene.h"
#include "menus/title_scene.h"
#include "os/message_box.h"
#include "shell/replay_session.h"

GameScene::GameScene(int stage) : GameScene(new GameActScene(stage)) { ReplayGameBegins(this, stage); }

GameScene::GameScene(Scenes* child) { childScene = child; }

Scenes* GameScene::update(Scenes*) {
    if (childScene == nullptr) {
        MessageBoxA(nullptr, Tr("ChildSceneがNULL"), Tr(ErrorBoxCaption), MB_OK);
        return nullptr;
    }
    Scenes* next = childScene->update(this);
    if (next == childScene) return this;
    ReplayScreenLeaves(this);
    // The child leaves at once, before this frame's draw: a GameScene whose child ended draws nothing.
    delete childScene;
    childScene = next;
    // The game is over once it hands over to a title, through this host (Escape) or as its child.
    if (next == nullptr || dynamic_cast<TitleScene*>(next) != nullptr) ReplayGameEnds(this, true);
    if (next == nullptr) {
        Scenes* successor = nextScene;
        nextScene = nullptr;
        return successor;
    }
    return this;
}

GameScene::~GameScene() {
    ReplayGameEnds(this, false);
    delete childScene;
    delete nextScene;
}

void GameScene::draw() {
    if (childScene != nullptr) childScene->draw();
}
