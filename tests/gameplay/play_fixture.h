#pragma once
// An action scene in a fresh folder with a headless kit, small enemy types that stand still, and the input
// snapshot cleared, for tests of the play steps. Units are placed and frames stepped by calling the scene's
// operations directly.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "scene_services/input.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/temp_folder.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

// Types 1..10 stand still, so a test sees them where they were made; type 5 is aimed.
constexpr const char* StillEnemyTypes =
    "1,10,0.0,0.0,0,0,0\n2,10,0.0,0.0,0,0,1\n3,10,0.0,0.0,0,0,2\n4,10,0.0,0.0,0,0,3\n5,10,3.0,0.0,0,1,4\n"
    "10,10,0.0,0.0,0,0,5\n";

// Occupied slots of one of the scene's unit tables.
template <typename UnitType, size_t SlotCount>
int CountUnits(UnitType* const (&slots)[SlotCount]) {
    int count = 0;
    for (UnitType* unit : slots) count += unit != nullptr ? 1 : 0;
    return count;
}

// Both bosses of `kind` without pictures and the fight on: the right one at (rx, ry) with rightHp, the left one
// at (lx, ly) with leftHp.
inline void PutBosses(GameActScene& scene, double rx, double ry, int rightHp, double lx, double ly, int leftHp,
                      int kind = BossKindQueenFish) {
    scene.rightBoss = new Boss(kind, SideRight, BossPictures{});
    scene.leftBoss = new Boss(kind, SideLeft, BossPictures{});
    scene.rightBoss->x = rx;
    scene.rightBoss->y = ry;
    scene.rightBoss->hp = rightHp;
    scene.leftBoss->x = lx;
    scene.leftBoss->y = ly;
    scene.leftBoss->hp = leftHp;
    scene.bossFight = true;
}

// What an enemy looked like when it was taken off the field.
struct SeenEnemy {
    int frame;
    int type;
    int side;
    double x;
    double y;
    double heading;
};

class PlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ClearInput();
        folder.WriteFile("data/soundvol.txt", "0,0");
        folder.WriteFile("data/enemy.txt", StillEnemyTypes);
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override {
        scene.reset();
        KitEnd();
        ClearInput();
    }

    // A scene playing `stage` whose script file holds `script`.
    void MakeScene(const std::string& script, int stage = 1) {
        scene.reset();
        folder.WriteFile("data/stage" + std::to_string(stage) + ".txt", script);
        scene = std::make_unique<GameActScene>(stage);
    }

    Player& penguins() { return *scene->player; }

    // The right penguin at (rx, ry), the left one at (lx, ly).
    void PlacePenguins(double rx, double ry, int lx, int ly) {
        penguins().x = rx;
        penguins().y = ry;
        penguins().leftX = lx;
        penguins().leftY = ly;
    }

    int CountEnemies() const { return CountUnits(scene->enemies); }
    int CountRocks() const { return CountUnits(scene->rocks); }
    int CountEffects() const { return CountUnits(scene->effects); }

    // Every enemy on the field, in slot order, removed from it.
    std::vector<SeenEnemy> TakeEnemies(int frame) {
        std::vector<SeenEnemy> seen;
        for (Enemy*& enemy : scene->enemies) {
            if (enemy == nullptr) continue;
            seen.push_back({frame, enemy->typeIndex, enemy->side, enemy->x, enemy->y, enemy->heading});
            DeleteAndClear(enemy);
        }
        return seen;
    }

    // Every rock on the field as (x, y), in slot order, removed from it.
    std::vector<std::pair<double, double>> TakeRocks() {
        std::vector<std::pair<double, double>> seen;
        for (Brock*& rock : scene->rocks) {
            if (rock == nullptr) continue;
            seen.emplace_back(rock->x, rock->y);
            DeleteAndClear(rock);
        }
        return seen;
    }

    TempFolder folder;
    std::unique_ptr<GameActScene> scene;
};
