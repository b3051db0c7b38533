#include "gameplay/game_act_scene.h"

// The attack, the kill gauge, evolution and the contact tests come with the attack work; until then the
// penguins neither strike nor get hurt by touching.

void GameActScene::AttackPhase() {}

void GameActScene::EvolutionPhase() {}

void GameActScene::CheckEnemyContact() {}

void GameActScene::CheckBossContact() {}

void GameActScene::UpdateEvolutionChoice() {}
