#include "tests/gameplay/play_fixture.h"

namespace {

// Plays each stage of the game's own data, steering and attacking by a fixed pattern with a seeded
// generator, through its boss row and well into the fight. Under the sanitizers this is the run that finds a
// stray slot or index; in any build it holds the penguins to their fields in every frame.
class PlaySoakTest : public PlayFixture {};

TEST_F(PlaySoakTest, EveryStageOfTheGamesDataPlaysIntoItsBossFightWithThePenguinsInTheirFields) {
    const struct {
        int stage;
        int bossKind;
        int frames;
    } stages[] = {{0, 1, 3200}, {1, 1, 5900}, {2, 2, 6600}, {3, 3, 7100}};
    folder.CopyFromSource("data");
    for (const auto& s : stages) {
        SCOPED_TRACE(s.stage);
        RndSeed(1000 + s.stage);
        scene.reset();
        scene = std::make_unique<GameActScene>(s.stage);
        const int directions[][2] = {{VK_RIGHT, VK_UP}, {VK_LEFT, VK_DOWN}, {VK_UP, 0}, {VK_RIGHT, VK_DOWN}};
        bool sawFight = false;
        int fightKind = 0;
        for (int frame = 0; frame < s.frames; ++frame) {
            ClearInput();
            const auto& keys = directions[(frame / 37) % 4];
            KeyNow[keys[0]] = KeyDownBit;
            if (keys[1] != 0) KeyNow[keys[1]] = KeyDownBit;
            // Held, never newly pressed: a cleared stage waits on its clear screen instead of moving on.
            KeyNow['Z'] = KeyPrev['Z'] = KeyDownBit;
            // Untouchable, so that the run reaches the fight whatever the enemies do.
            penguins().invincibleTimer = 2;

            Scenes* next = scene->update(nullptr);
            ASSERT_EQ(next, scene.get()) << "frame " << frame;
            if (scene->bossFight && !sawFight) {
                sawFight = true;
                fightKind = scene->rightBoss->kind;
            }
            const Player& p = penguins();
            ASSERT_TRUE(p.x >= 0 && p.x <= 352 && p.y >= 0 && p.y <= 567) << "frame " << frame;
            ASSERT_TRUE(p.leftX >= 0 && p.leftX <= 352 && p.leftY >= 0 && p.leftY <= 567) << "frame " << frame;
            if (frame % 4 == 0) scene->draw();
        }
        EXPECT_TRUE(sawFight);
        EXPECT_EQ(fightKind, s.bossKind);
    }
}

}  // namespace
