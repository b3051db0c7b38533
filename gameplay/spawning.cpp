#include "gameplay/game_act_scene.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"

// Every unit enters the fields through these four operations. Each takes the lowest free slot of its table
// and quietly creates nothing when there is none, or when what it is asked for lies outside the tables:
// stage files are never trusted to stay in range.

namespace {

template <typename UnitType, int Count>
UnitType** FirstFreeSlot(UnitType* (&table)[Count]) {
    for (UnitType*& slot : table) {
        if (slot == nullptr) return &slot;
    }
    return nullptr;
}

}  // namespace

// An odd side puts the rock in the right field, an even one in the left field. A negative side comes only
// from a malformed stage file and creates nothing.
void GameActScene::SpawnRock(int x, int side) {
    if (side < 0) return;
    Brock** slot = FirstFreeSlot(rocks);
    if (slot == nullptr) return;
    *slot = new Brock(x + static_cast<double>(RightFieldOffset) * (side % 2), rockImage);
}

// A type outside the enemy type table, or a type whose picture lies outside the picture table, creates
// nothing.
void GameActScene::SpawnEnemy(int x, int type, int side, int y, double heading) {
    if (!IsTableIndex(type, EnemyTypeCount)) return;
    const EnemyType& kind = enemyTypes[type];
    if (!IsTableIndex(kind.picture, PicturePairCount)) return;
    Enemy** slot = FirstFreeSlot(enemies);
    if (slot == nullptr) return;

    Enemy* enemy = new Enemy();
    enemy->typeIndex = type;
    enemy->side = side;
    enemy->heading = heading;
    enemy->picture1 = pictures[kind.picture].first;
    enemy->picture2 = pictures[kind.picture].second;
    enemy->hp = kind.hp;
    enemy->speed = kind.speed;
    enemy->turnRate = kind.turnRate;
    enemy->pattern = kind.pattern;
    enemy->aimed = kind.aimed;
    enemy->x = x;
    enemy->y = y;
    enemy->target = player;
    // An aimed enemy starts off straight at its penguin; the heading passed in is dropped.
    if (enemy->aimed == 1) enemy->AimAtTarget();
    *slot = enemy;
}

// Called with the position of the enemy hit, before the hit lowers its hit points.
void GameActScene::SpawnHitEffect(int x, int y, int side) {
    Effect** slot = FirstFreeSlot(effects);
    if (slot == nullptr) return;
    *slot = new Effect(x, y, side, attackEffectImage);
}

// One fight per stage: a kind without a fight, or a second boss row while the bosses are still on the
// field, creates nothing. Otherwise the fight starts at once; the script goes on with its next due rows.
void GameActScene::SpawnBosses(int kind) {
    if (kind < BossKindQueenFish || kind > BossKindWhale) return;
    if (rightBoss != nullptr || leftBoss != nullptr) return;

    BossPictures look;
    switch (kind) {
        case BossKindQueenFish:
            look = {queenFishImages[0], queenFishImages[2], queenFishImages[1], 0};
            break;
        case BossKindKillerWhale:
            look = {killerWhaleImages[0], killerWhaleImages[2], killerWhaleImages[1], 0};
            break;
        default:
            // Loaded as whale2, whale4, whale3: whale4 is both the first and the hit picture.
            look = {whaleImages[1], whaleImages[1], whaleImages[0], whaleImages[2]};
            break;
    }
    bossFight = true;
    rightBoss = new Boss(kind, SideRight, look);
    leftBoss = new Boss(kind, SideLeft, look);
    bossTimer = 0;
}
