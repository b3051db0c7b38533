#include <cmath>

#include "gameplay/game_act_scene.h"
#include "shell/input.h"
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

bool DirectionHeld(int key, int action) { return KeyHeld(key) || PadHeld(PadBindings[action]); }

// Whole pixels, truncated toward zero: a speed of 4.9 steps 4.
int StepLength(double speed) {
    if (std::isnan(speed)) return 0;
    return static_cast<int>(std::fmax(-LongestStep, std::fmin(LongestStep, speed)));
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

double Clamp(double value, double low, double high) { return value < low ? low : value > high ? high : value; }

// Squares of side UnitSize overlap when both distances are below UnitSize. In doubles, so a rock at a wild
// x cannot overflow the difference.
bool Overlaps(double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) < UnitSize && std::fabs(ay - by) < UnitSize;
}

}  // namespace

void GameActScene::UpdatePenguins() {
    const int step = StepLength(player->speed);
    int dy = 0;
    if (DirectionHeld(VK_UP, ActionUp)) {
        dy = -step;
    } else if (DirectionHeld(VK_DOWN, ActionDown)) {
        dy = step;
    }
    int dx = 0;
    if (DirectionHeld(VK_RIGHT, ActionRight)) {
        dx = step;
    } else if (DirectionHeld(VK_LEFT, ActionLeft)) {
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

    player->x = Clamp(player->x, 0.0, static_cast<double>(PenguinMaxX));
    player->y = Clamp(player->y, 0.0, static_cast<double>(PenguinMaxY));
    player->leftX = Clamp(player->leftX, 0, PenguinMaxX);
    player->leftY = Clamp(player->leftY, 0, PenguinMaxY);

    AttackPhase();
    EvolutionPhase();

    if (player->invincibleTimer > 0) player->invincibleTimer -= 1;
}

int GameActScene::RockBlockFlags() {
    int flags = 0;
    for (Brock* rock : rocks) {
        if (rock == nullptr) continue;
        const int rx = TruncToInt(rock->x);
        const int ry = TruncToInt(rock->y);
        if (rx < RockRightFieldFrom) {
            if (Overlaps(rx, ry, player->leftX, player->leftY)) flags |= LeftPenguinOnRock;
        } else if (Overlaps(static_cast<double>(rx) - RightFieldOffset, ry, player->x, player->y)) {
            flags |= RightPenguinOnRock;
        }
    }
    return flags;
}

// The push happens whether or not the penguin is invincible; only the miss waits for the timer to run out.
// A pushed penguin may stand below PenguinMaxY until the next movement clamps it.
void GameActScene::PushByRock(Brock* rock) {
    const int rx = TruncToInt(rock->x);
    const int ry = TruncToInt(rock->y);
    if (rx < RockRightFieldFrom) {
        if (Overlaps(rx, ry, player->leftX, player->leftY)) {
            player->leftY = ry + UnitSize;
            if (player->leftY + UnitSize > FieldHeight && player->invincibleTimer == 0) Miss();
        }
    } else if (Overlaps(static_cast<double>(rx) - RightFieldOffset, ry, player->x, player->y)) {
        player->y = ry + UnitSize;
        if (player->y + UnitSize > FieldHeight && player->invincibleTimer == 0) Miss();
    }
}

// In stage 0 lives go on falling below 0 and play continues.
void GameActScene::Miss() {
    player->hp -= 1;
    if (player->hp <= 0 && stageIndex != PracticeStage) gameOver = true;
    player->x = PenguinStartX;
    player->y = PenguinStartY;
    player->leftX = PenguinStartX;
    player->leftY = PenguinStartY;
    player->invincibleTimer = MissInvincibleFrames;
}
