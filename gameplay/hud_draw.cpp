#include "gameplay/game_act_scene.h"

// The heads-up display (gauge, boss health, evolution options, "BOSS", lives) and the stage-clear overlay
// come with the HUD work; until then the layout picture frames bare fields.

void GameActScene::DrawClearOverlay() {}

void GameActScene::DrawHud() {}

void GameActScene::DrawClearTime(int) {}
