#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "tests/gameplay/play_fixture.h"

// The action scene's play state is digested field by field; a field added to the scene changes its size and
// stops this file compiling until it is looked at here and, if it is play state, digested. `practice` is not:
// it decides only where a practice hands over (a replay says it in its header), and sits in padding.
static_assert(sizeof(GameActScene) == 134720,
              "a field was added to GameActScene: digest it in GameActScene::Digest if it is play state, add a row "
              "below, then set the size");

namespace {

class PlayDigest : public PlayFixture {
protected:
    uint64_t DigestNow() const {
        StateDigest state;
        scene->Digest(state);
        return state.Value();
    }
};

TEST_F(PlayDigest, EachPieceOfPlayStateChangesTheScenesDigest) {
    const struct {
        const char* name;
        std::function<void(GameActScene&)> change;
    } cases[] = {
        {"the player", [](GameActScene& s) { s.player->leftX += 1; }},
        {"frameCounter", [](GameActScene& s) { s.frameCounter += 1; }},
        {"bossTimer", [](GameActScene& s) { s.bossTimer += 1; }},
        {"evolutionChoice", [](GameActScene& s) { s.evolutionChoice += 1; }},
        {"leftRockCooldown", [](GameActScene& s) { s.leftRockCooldown += 1; }},
        {"rightRockCooldown", [](GameActScene& s) { s.rightRockCooldown += 1; }},
        {"scriptCursor", [](GameActScene& s) { s.scriptCursor += 1; }},
        {"stageIndex", [](GameActScene& s) { s.stageIndex += 1; }},
        {"clearCounter", [](GameActScene& s) { s.clearCounter += 1; }},
        {"bossFight", [](GameActScene& s) { s.bossFight = !s.bossFight; }},
        {"stageCleared", [](GameActScene& s) { s.stageCleared = !s.stageCleared; }},
        {"gameOver", [](GameActScene& s) { s.gameOver = !s.gameOver; }},
        {"allCleared", [](GameActScene& s) { s.allCleared = !s.allCleared; }},
        {"a rock", [](GameActScene& s) { s.rocks[4] = new Brock(64.0, 0); }},
        {"an enemy", [](GameActScene& s) { s.enemies[4] = new Enemy(); }},
        {"a hit effect", [](GameActScene& s) { s.effects[4] = new Effect(1.0, 2.0, SideRight, 0); }},
        {"the right boss", [](GameActScene& s) { s.rightBoss = new Boss(BossKindWhale, SideRight, BossPictures{}); }},
        {"the left boss", [](GameActScene& s) { s.leftBoss = new Boss(BossKindWhale, SideLeft, BossPictures{}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        const uint64_t untouched = DigestNow();
        c.change(*scene);
        EXPECT_NE(DigestNow(), untouched);
    }
}

// The same unit in another slot is another play state: a replay must see where a unit went.
TEST_F(PlayDigest, AUnitsSlotCounts) {
    MakeScene("");
    scene->enemies[2] = new Enemy();
    const uint64_t inSlot2 = DigestNow();
    std::swap(scene->enemies[2], scene->enemies[3]);
    EXPECT_NE(DigestNow(), inSlot2);
}

}  // namespace
