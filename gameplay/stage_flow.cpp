#include "gameplay/game_act_scene.h"

// The clear sequence and the hand-over to the game-over and result screens come with the stage flow work;
// until then a stage plays on and the scene stays current until Escape.

void GameActScene::UpdateClearSequence() {}

Scenes* GameActScene::HandOver() { return this; }
