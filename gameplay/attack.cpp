#include <initializer_list>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "scene_services/input.h"
#include "units/boss.h"
#include "units/enemy.h"
#include "units/player.h"

// Both penguins attack together: a rectangle thrown upward from each penguin strikes the enemies of its
// field, and in a boss fight the boss. Kills outside a boss fight fill the gauge; a full gauge lets the
// penguin evolve into the highlighted option. Touching an enemy or a boss costs a life through Miss.

namespace {

// The attack picture shows in this many draws after an attack.
constexpr int AttackShowDraws = 10;
// A boss flashes this long after a hit, and for the whole fade-out after its defeat.
constexpr int BossHitFlashFrames = 20;
constexpr int BossDefeatFlashFrames = 60;

// A form f of 0..3 evolves into f * FormLevelStep + option + 1.
constexpr int FormLevelStep = 10;

bool AttackHeld() { return ActionHeld(ActionAttack); }

// Pressed anew on the keyboard, but held on the pad: a pad button kept down evolves at once once the gauge
// fills.
bool EvolveInput() { return KeyPressed(KeyBindings[ActionEvolve]) || PadHeld(PadBindings[ActionEvolve]); }

bool SelectLeftPressed() { return ActionPressed(ActionSelectLeft); }
bool SelectRightPressed() { return ActionPressed(ActionSelectRight); }

// The options the form offers: three from the starting form, two from a first-level form, none after.
int OptionCount(int form) {
    if (form == 0) return FormZeroOptionCount;
    if (IsFirstLevelForm(form)) return EvolvedOptionCount;
    return 0;
}

}  // namespace

void GameActScene::AttackPhase() {
    if (player->attackCooldown != 0 || !AttackHeld()) {
        if (player->attackCooldown > 0) player->attackCooldown -= 1;
        return;
    }
    player->attackCooldown = player->attackReload;
    attackRectWidth = player->attackWidth;
    attackRectHeight = player->attackHeight;
    // Each rectangle stands on its penguin's square, centred over it.
    const int half = player->attackWidth / 2;
    const double centreOffset = UnitSize / 2 - half;
    rightAttackX = TruncToInt(player->x + centreOffset);
    rightAttackY = TruncToInt(player->y - player->attackHeight);
    leftAttackX = TruncToInt(player->leftX + centreOffset);
    leftAttackY = TruncToInt(static_cast<double>(player->leftY) - player->attackHeight);
    attackShowTimer = AttackShowDraws;
    bool hit = false;

    // Any side but SideRight stands for the left field.
    auto inReach = [this](int side, double x, double y, double w, double h) {
        const bool right = side == SideRight;
        return BoxesOverlap(right ? rightAttackX : leftAttackX, right ? rightAttackY : leftAttackY, attackRectWidth,
                            attackRectHeight, x, y, w, h);
    };

    for (Enemy*& enemy : enemies) {
        if (enemy == nullptr || !inReach(enemy->side, enemy->x, enemy->y, UnitSize, UnitSize)) continue;
        SpawnHitEffect(TruncToInt(enemy->x), TruncToInt(enemy->y), enemy->side);
        enemy->hp = SaturatingSub(enemy->hp, player->attackPower);
        hit = true;
        if (enemy->hp > 0) continue;
        DeleteAndClear(enemy);
        if (!bossFight && player->gauge < player->gaugeMax) {
            player->gauge += 1;
            if (player->gauge >= player->gaugeMax) SndPlay(gaugeFullSound, SndPlayOnce, 1);
        }
    }

    if (bossFight) {
        // A beaten boss still takes hits and goes further below 0: only the sum of the two ends the fight.
        for (Boss* boss : {rightBoss, leftBoss}) {
            if (boss == nullptr || !inReach(boss->side, boss->x, boss->y, BossWidth, BossHeight)) continue;
            boss->hp = SaturatingSub(boss->hp, player->attackPower);
            boss->flashTimer = BossHitFlashFrames;
            hit = true;
        }
        if (rightBoss != nullptr && leftBoss != nullptr &&
            static_cast<long long>(rightBoss->hp) + leftBoss->hp <= 0) {
            stageCleared = true;
            rightBoss->flashTimer = BossDefeatFlashFrames;
            leftBoss->flashTimer = BossDefeatFlashFrames;
            clearCounter = 0;
            bossFight = false;
            player->invincibleTimer = 0;
            SndPlay(defeatSound, SndPlayOnce, 1);
            SndStop(stageMusic);
        }
    }

    if (hit) SndPlay(hitSound, SndPlayOnce, 1);
}

// A choice the form does not offer evolves nothing: the option keys never leave one, and it would name a
// form outside the tree.
void GameActScene::EvolutionPhase() {
    if (!EvolveInput() || player->gauge < player->gaugeMax) return;
    const int form = player->form;
    if (OptionCount(form) == 0 || evolutionChoice < 0 || evolutionChoice >= OptionCount(form)) return;
    const int newForm = form * FormLevelStep + evolutionChoice + 1;
    player->Evolve(penguinImages[FormRow(newForm)], newForm);
    evolutionChoice = 0;
}

// Invincibility is checked once, before the scan: the scan goes on after a Miss, with
// the penguins on the start spot, and an enemy waiting there costs another life.
void GameActScene::CheckEnemyContact() {
    if (player->invincibleTimer > 0) return;
    for (Enemy*& enemy : enemies) {
        if (enemy == nullptr) continue;
        const double px = player->PenguinX(enemy->side);
        const double py = player->PenguinY(enemy->side);
        if (!BoxesOverlap(enemy->x, enemy->y, UnitSize, UnitSize, px, py, UnitSize, UnitSize)) continue;
        DeleteAndClear(enemy);
        Miss();
    }
}

// A boss is unharmed by a touch; the left one is tested even right after the right one caused a Miss.
void GameActScene::CheckBossContact() {
    if (player->invincibleTimer > 0) return;
    for (Boss* boss : {rightBoss, leftBoss}) {
        if (boss == nullptr) continue;
        const double px = player->PenguinX(boss->side);
        const double py = player->PenguinY(boss->side);
        if (BoxesOverlap(boss->x, boss->y, BossWidth, BossHeight, px, py, UnitSize, UnitSize)) Miss();
    }
}

// The keys wrap within the options of the starting form (three) or of any other (two), also where no
// options are shown. Pressed together, left goes first.
void GameActScene::UpdateEvolutionChoice() {
    const int lastOption = (player->form == 0 ? FormZeroOptionCount : EvolvedOptionCount) - 1;
    if (SelectLeftPressed()) {
        evolutionChoice -= 1;
        if (evolutionChoice < 0) evolutionChoice = lastOption;
    }
    if (SelectRightPressed()) {
        evolutionChoice += 1;
        if (evolutionChoice > lastOption) evolutionChoice = 0;
    }
}
