#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"

// What keeps the fields populated and tidy: rocks drifting down with the ice and dropping in at random, the
// stage script bringing enemies, rocks and the boss fight at their frames, and the removal of whatever has
// left its field or run its course.

namespace {

// Rocks fall at the ice's scroll speed, so they ride with it; once their top reaches RockGoneY, a square
// below the field, they are gone.
constexpr double RockFallPerFrame = 2.0;
constexpr double RockGoneY = FieldHeight + UnitSize;

// On every rock tick each field may get a rock, with one chance in RockChanceRange + 1; after one, the field
// sits out RockCooldownTicks - 1 ticks.
constexpr int RockChanceRange = 2;
constexpr int RockCooldownTicks = 2;

// An enemy more than EnemyGoneMargin past the field's sides or bottom has left it and is removed. None for
// the top: one that leaves upward keeps its slot until the stage ends.
constexpr double EnemyGoneMargin = 2 * UnitSize;
constexpr double EnemyGoneLeftX = -EnemyGoneMargin;
constexpr double EnemyGoneRightX = FieldWidth + EnemyGoneMargin;
constexpr double EnemyGoneBelowY = FieldHeight + EnemyGoneMargin;

// Script rows: y 0 means just above the field; ScriptRandomPlace draws x from -32..352 and y from -32..568.
constexpr int AboveFieldY = -UnitSize;
constexpr int RandomXRange = FieldWidth;
constexpr int RandomYRange = FieldHeight;
constexpr int FileLeftField = 1;
constexpr int FileRightField = 2;

// Degrees times pi first, then divided by 180: taking pi / 180 first rounds differently in the last bit for
// many whole angles (45 among them), and recorded runs depend on every bit of a heading.
double HeadingOfDegrees(int degrees) { return degrees * GamePi / 180; }

// The file numbers the fields the other way round; any other value is passed on as it stands.
int SideOfFileField(int field) {
    if (field == FileLeftField) return SideLeft;
    if (field == FileRightField) return SideRight;
    return field;
}

}  // namespace

void GameActScene::UpdateRocks() {
    for (Brock*& rock : rocks) {
        if (rock == nullptr) continue;
        rock->y += RockFallPerFrame;
        if (rock->y >= RockGoneY) {
            DeleteAndClear(rock);
        } else {
            PushByRock(rock);
        }
    }

    if (frameCounter % RockTickFrames != 0) return;
    if (leftRockCooldown > 0) leftRockCooldown -= 1;
    if (rightRockCooldown > 0) rightRockCooldown -= 1;
    // WARNING: recorded runs depend on the order of the draws: left chance, left column (only after a
    // success), right chance, right column.
    if (leftRockCooldown == 0 && RndUpTo(RockChanceRange) == 0) {
        SpawnRock(RndUpTo(RockColumnCount - 1) * UnitSize, SideLeft);
        leftRockCooldown = RockCooldownTicks;
    }
    if (rightRockCooldown == 0 && RndUpTo(RockChanceRange) == 0) {
        SpawnRock(RndUpTo(RockColumnCount - 1) * UnitSize, SideRight);
        rightRockCooldown = RockCooldownTicks;
    }
}

void GameActScene::UpdateEnemies() {
    for (Enemy*& enemy : enemies) {
        if (enemy == nullptr) continue;
        enemy->update();
        if (enemy->x < EnemyGoneLeftX || enemy->x > EnemyGoneRightX || enemy->y > EnemyGoneBelowY) {
            DeleteAndClear(enemy);
        }
    }

    // Every row whose time has come fires, in file order, in the first frame frameCounter reaches it; a
    // row listed out of order fires with the row before it. The bound on the cursor only matters for a
    // script without an end marker.
    while (scriptCursor < ScriptCapacity && script[scriptCursor].time >= 0 &&
           frameCounter >= script[scriptCursor].time) {
        const ScriptRow& row = script[scriptCursor];
        const double heading = HeadingOfDegrees(row.angle);
        int x = row.x;
        int y = row.y == 0 ? AboveFieldY : row.y;
        // x and y are drawn independently, x first: a row may place either at random on its own.
        if (x == ScriptRandomPlace) x = RndUpTo(RandomXRange) - UnitSize;
        if (y == ScriptRandomPlace) y = RndUpTo(RandomYRange) - UnitSize;
        const int side = SideOfFileField(row.side);

        // Type 0 and negative types other than a rock or a boss kind have no meaning; such rows fire and
        // create nothing. SpawnEnemy, SpawnRock and SpawnBosses refuse what lies outside their tables.
        if (row.type >= 1) {
            SpawnEnemy(x, row.type, side, y, heading);
        } else if (row.type == ScriptRockType) {
            SpawnRock(x, side);
        } else if (row.type < 0 && row.type >= -BossKindWhale) {
            SpawnBosses(-row.type);
        }
        scriptCursor += 1;
    }
}

void GameActScene::UpdateEffects() {
    for (Effect*& effect : effects) {
        if (effect == nullptr) continue;
        effect->update();
        if (effect->frameCount > EffectLastFrame) {
            DeleteAndClear(effect);
        }
    }
}
