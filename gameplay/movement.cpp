#include <algorithm>

#include "gameplay/game_act_scene.h"
#include "scene_services/input.h"
#include "units/brock.h"
#include "units/player.h"

// The player steers both penguins with one set of directions: the right penguin moves as pressed, the left
// one mirrors it horizontally. Rocks block steps and push penguins down; Miss is the one rule for a hit.

namespace {

// Positions are held within 0..PenguinMaxX and 0..PenguinMaxY. The largest y is one pixel short of where
// the square would touch the field's bottom edge.
constexpr int PenguinMaxX = FieldWidth - UnitSize;
constexpr int PenguinMaxY = FieldHeight - UnitSize - 1;

constexpr int RightPenguinOnRock = 1;
constexpr int LeftPenguinOnRock = 2;

constexpr int MissInvincibleFrames = 180;

// A step never needs to be longer than the field is high; the bound keeps a wild speed from the evolution
// table from overflowing the int positions.
constexpr double LongestStep = FieldHeight;

// Whole pixels, truncated toward zero: a speed of 4.9 steps 4, a NaN speed 0.
int StepLength(double speed) { return TruncToInt(std::clamp(speed, -LongestStep, LongestStep)); }

// Which penguin the rock's square overlaps: RightPenguinOnRock, LeftPenguinOnRock or 0. A rock whose x is
// below RockRightFieldFrom lies in the left field; any other stands RightFieldOffset into the right one.
int PenguinUnderRock(const Player& player, const Brock& rock) {
    const int rx = TruncToInt(rock.x);
    const int ry = TruncToInt(rock.y);
    const bool left = rx < RockRightFieldFrom;
    const double fieldX = left ? rx : static_cast<double>(rx) - RightFieldOffset;
    const int side = left ? SideLeft : SideRight;
    if (!BoxesOverlap(fieldX, ry, UnitSize, UnitSize, player.PenguinX(side), player.PenguinY(side), UnitSize,
                      UnitSize)) {
        return 0;
    }
    return left ? LeftPenguinOnRock : RightPenguinOnRock;
}

}  // namespace

void GameActScene::UpdatePenguins() {
    const int step = StepLength(player->speed);
    int dy = 0;
    if (ActionHeld(ActionUp)) {
        dy = -step;
    } else if (ActionHeld(ActionDown)) {
        dy = step;
    }
    int dx = 0;
    if (ActionHeld(ActionRight)) {
        dx = step;
    } else if (ActionHeld(ActionLeft)) {
        dx = -step;
    }

    // Each axis is stepped and tested on its own, and a step that ends on a rock is taken back whole, even
    // when the penguin stood on that rock before. A rock blocking only one penguin breaks the mirror until
    // the next miss or stage.
    player->x += dx;
    player->leftX -= dx;
    int blocked = RockBlockFlags();
    if (blocked & RightPenguinOnRock) player->x -= dx;
    if (blocked & LeftPenguinOnRock) player->leftX += dx;

    player->y += dy;
    player->leftY += dy;
    blocked = RockBlockFlags();
    if (blocked & RightPenguinOnRock) player->y -= dy;
    if (blocked & LeftPenguinOnRock) player->leftY -= dy;

    player->x = std::clamp(player->x, 0.0, static_cast<double>(PenguinMaxX));
    player->y = std::clamp(player->y, 0.0, static_cast<double>(PenguinMaxY));
    player->leftX = std::clamp(player->leftX, 0, PenguinMaxX);
    player->leftY = std::clamp(player->leftY, 0, PenguinMaxY);

    AttackPhase();
    EvolutionPhase();

    if (player->invincibleTimer > 0) player->invincibleTimer -= 1;
}

int GameActScene::RockBlockFlags() {
    int flags = 0;
    for (Brock* rock : rocks) {
        if (rock != nullptr) flags |= PenguinUnderRock(*player, *rock);
    }
    return flags;
}

// The push happens whether or not the penguin is invincible; only the miss waits for the timer to run out.
// A pushed penguin may stand below PenguinMaxY until the next movement clamps it.
void GameActScene::PushByRock(Brock* rock) {
    const int ry = TruncToInt(rock->y);
    const int under = PenguinUnderRock(*player, *rock);
    if (under == LeftPenguinOnRock) {
        player->leftY = ry + UnitSize;
        if (player->leftY + UnitSize > FieldHeight && player->invincibleTimer == 0) Miss();
    } else if (under == RightPenguinOnRock) {
        player->y = ry + UnitSize;
        if (player->y + UnitSize > FieldHeight && player->invincibleTimer == 0) Miss();
    }
}

// In stage 0 lives go on falling below 0 and play continues.
void GameActScene::Miss() {
    player->hp -= 1;
    if (player->hp <= 0 && stageIndex != PracticeStage) gameOver = true;
    player->ReturnToStart();
    player->invincibleTimer = MissInvincibleFrames;
}
