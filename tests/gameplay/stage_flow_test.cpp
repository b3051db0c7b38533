/*
 * Steps a game scene one update at a time with hand-written keys and checks what ends a stage,
 * what is recorded and which scene comes back. Frame is the single step; BeatBossesInFightFrame
 * and Confirm build on it to play a fight and leave its clear sequence. A confirmed clear either
 * restarts the same scene object on a stage or returns a new scene. Tests that need only the
 * ending set stageCleared and the timers themselves. A new scene that comes back is deleted by the
 * test.
 */
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "menus/game_over_scene.h"
#include "menus/practice_scene.h"
#include "menus/result_scene.h"
#include "tests/gameplay/play_fixture.h"
#include "tests/gameplay/sound_levels.h"

namespace {

namespace levels = sound_levels;

// A stage whose boss row (queen fish) fires in its first frame.
constexpr const char* BossAtOnce = "0,-1,1,0,0,0\n";

class StageFlowTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        levels::WriteSounds(folder);
        for (int stage = 0; stage <= 3; ++stage) {
            folder.WriteFile("data/stage" + std::to_string(stage) + ".txt", BossAtOnce);
        }
    }

    // One update as the frame loop gives it: the previous frame's keys become KeyPrev.
    Scenes* Frame(std::initializer_list<int> down = {}) {
        // The copy must come before the clearing: the other way round KeyPrev would always be
        // empty, and a Z held over two frames would pass for a fresh press.
        std::memcpy(KeyPrev, KeyNow, sizeof KeyNow);
        std::memset(KeyNow, 0, sizeof KeyNow);
        for (int key : down) KeyNow[key] = KeyDownBit;
        return scene->update(nullptr);
    }

    // Plays the fight, untouchable, until the attack in the fight's frame `frames` beats both bosses.
    void BeatBossesInFightFrame(int frames) {
        // Stops one short because the attack's own update also counts: for 450 the loop leaves
        // bossTimer at 449 and the attack makes it 450. The bossFight condition keeps the timer
        // from ending the loop before a fight has begun.
        while (scene->bossTimer < frames - 1 || !scene->bossFight) {
            // Renewed before each update, so that it cannot run out however long the fight lasts.
            penguins().invincibleTimer = 2;
            ASSERT_EQ(Frame(), scene.get());
        }
        scene->rightBoss->hp = 5;
        scene->leftBoss->hp = 5;
        // The bosses sway over x 28..228 at y 50: a rectangle from this spot always reaches them.
        PlacePenguins(176, 200, 176, 200);
        // No cooldown may be left over, since the fight must end in exactly the next update. Z is
        // fresh there because the loop's frames pressed nothing.
        penguins().attackCooldown = 0;
        ASSERT_EQ(Frame({'Z'}), scene.get());
        ASSERT_TRUE(scene->stageCleared);
        ASSERT_EQ(scene->bossTimer, frames);
    }

    // Waits out the clear sequence and confirms with a fresh Z.
    Scenes* Confirm() {
        // Empty frames bring clearCounter to 180 and leave Z released, so the press below makes
        // 181, the first count that takes it. A different scene coming back early is returned at
        // once, and the old one is not updated again.
        while (scene->clearCounter < 180) {
            Scenes* next = Frame();
            if (next != scene.get()) return next;
        }
        return Frame({'Z'});
    }
};

TEST_F(StageFlowTest, AWholeGameRecordsEachFightsTimeAndEndsInTheResults) {
    MakeScene(BossAtOnce, 1);
    penguins().form = 21;
    // Three different times, so that one stored in the wrong stage's slot shows up. Stage 2's 600,
    // for example, belongs in stageFrames[1].
    const int fightFrames[] = {450, 600, 1234};
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        ASSERT_EQ(scene->stageIndex, stage);
        BeatBossesInFightFrame(fightFrames[stage - 1]);
        EXPECT_EQ(levels::Plays(levels::Heard(), levels::Music), 0) << "the music stops at the defeat";
        Scenes* next = Confirm();
        if (stage < 3) {
            ASSERT_EQ(next, scene.get());
            EXPECT_EQ(scene->stageFrames[stage - 1], fightFrames[stage - 1]);
            EXPECT_FALSE(scene->stageCleared);
            EXPECT_EQ(scene->frameCounter, 0);
            EXPECT_EQ(scene->clearCounter, 0);
            EXPECT_EQ(levels::Plays(levels::Heard(), levels::Music), 1) << "the next stage's music";
            // Only stage 3 gets past here; the earlier stages go on in the same scene object.
            continue;
        }
        auto* results = dynamic_cast<ResultScene*>(next);
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(results->stageFrames[0], 450);
        EXPECT_EQ(results->stageFrames[1], 600);
        EXPECT_EQ(results->stageFrames[2], 1234);
        EXPECT_EQ(results->characterValue, 6);
        delete next;
    }
}

TEST_F(StageFlowTest, TheConfirmIsTakenOnlyFromTheSequencesFrame181AndOnlyFreshlyPressed) {
    const struct {
        const char* name;
        int pressAt;  // the clearCounter the pressing update makes
        bool held;    // Z down in the frame before as well
        bool taken;
    } cases[] = {
        {"pressed at 180", 180, false, false},
        {"pressed at 181", 181, false, true},
        {"pressed at 300", 300, false, true},
        {"held on from 180 into 181", 181, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInput();
        MakeScene(BossAtOnce, 1);
        // The sequence is entered by hand, without a fight; 777 stands out as the time that a
        // taken confirm has to record.
        scene->stageCleared = true;
        scene->bossTimer = 777;
        while (scene->clearCounter < c.pressAt - 2) Frame();
        // The wait ends at pressAt - 2, this update makes pressAt - 1 and the next one pressAt.
        // For 181 that is 179, 180, 181, so a held Z is already down at 180 and is no longer fresh
        // at 181.
        if (c.held) {
            Frame({'Z'});
        } else {
            Frame();
        }
        Frame({'Z'});
        EXPECT_EQ(scene->stageIndex, c.taken ? 2 : 1);
        EXPECT_EQ(scene->stageCleared, !c.taken);
        EXPECT_EQ(scene->stageFrames[0], c.taken ? 777 : 0);
        // A refused press still counts its frame. After a taken one the next stage has begun, so
        // the counter no longer tells anything about the press.
        if (!c.taken) {
            EXPECT_EQ(scene->clearCounter, c.pressAt);
        }
    }
}

TEST_F(StageFlowTest, NothingMovesDuringTheSequenceAndTheJinglePlaysOnceAtSixty) {
    MakeScene(BossAtOnce, 1);
    // A Z held through the beating attack and on: the clear screen stays.
    while (!scene->bossFight) Frame();
    scene->rightBoss->hp = scene->leftBoss->hp = 0;
    penguins().x = 176;
    penguins().y = 200;
    Enemy* enemy = new Enemy();
    enemy->x = 10;
    enemy->y = 10;
    enemy->side = SideLeft;
    enemy->hp = 10;
    // The enemy needs a speed, or its unchanged y would not prove that the sequence holds it
    // still.
    enemy->speed = 3;
    scene->enemies[7] = enemy;
    // The beating attack's update is a playing frame: the enemy and the penguins move in it, not after.
    Frame({'Z', VK_LEFT, VK_UP});
    ASSERT_TRUE(scene->stageCleared);
    // Taken after the clearing update, which still moves things, so that the comparisons below
    // cover the sequence alone.
    const int frameCounter = scene->frameCounter;
    const double enemyY = enemy->y;
    const double penguinX = penguins().x;
    const double penguinY = penguins().y;
    // The result is dropped on purpose: sounds from before the sequence must not count in the
    // loop's first frame.
    levels::Heard();
    std::vector<int> jingles;
    for (int frame = 1; frame < 400; ++frame) {
        Frame({'Z', VK_LEFT, VK_UP});
        if (levels::Plays(levels::Heard(), levels::Clear) == 1) jingles.push_back(scene->clearCounter);
    }
    // Comparing the whole list catches a missing, late or repeated jingle alike.
    EXPECT_EQ(jingles, std::vector<int>{60});
    EXPECT_TRUE(scene->stageCleared);
    // The 399 updates run far past 181, yet Z is in KeyPrev each time and so never confirms.
    EXPECT_EQ(scene->clearCounter, 399);
    EXPECT_EQ(scene->frameCounter, frameCounter);
    EXPECT_EQ(scene->enemies[7], enemy);
    EXPECT_EQ(enemy->y, enemyY);
    EXPECT_EQ(penguins().x, penguinX);
    EXPECT_EQ(penguins().y, penguinY);
}

TEST_F(StageFlowTest, StageZeroRepeatsWithFormAndGaugeAsTheyWereAndNothingRecorded) {
    MakeScene(BossAtOnce, 0);
    penguins().form = 2;
    penguins().gauge = 7;
    // A value below 1 shows that the repeat neither refills the lives nor ends the game.
    penguins().hp = -2;
    scene->stageCleared = true;
    scene->bossTimer = 999;
    scene->frameCounter = 1500;
    EXPECT_EQ(Confirm(), scene.get());
    EXPECT_EQ(scene->stageIndex, 0);
    EXPECT_FALSE(scene->stageCleared);
    EXPECT_EQ(scene->frameCounter, 0);
    EXPECT_EQ(scene->script[0].type, -1);
    // The 999 frames of the fight must not reach any slot.
    for (int frames : scene->stageFrames) EXPECT_EQ(frames, 0);
    EXPECT_EQ(penguins().form, 2);
    EXPECT_EQ(penguins().gauge, 7);
    EXPECT_EQ(penguins().hp, -2);
}

TEST_F(StageFlowTest, TheResultsGetTheFinalFormsCharacterValue) {
    const struct {
        int form;
        int value;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {11, 4}, {21, 6}, {32, 9}, {99, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("form " + std::to_string(c.form));
        // The row before ended with Z down. Left in KeyNow, it would be copied to KeyPrev by
        // Frame, and this row's only press would count as held.
        ClearInput();
        MakeScene("", 3);
        penguins().form = c.form;
        scene->stageFrames[0] = 100;
        scene->stageFrames[1] = 200;
        scene->stageCleared = true;
        // One update with Z makes this 181, so the confirm is taken without waiting out the
        // sequence.
        scene->clearCounter = 180;
        scene->bossTimer = 300;
        Scenes* next = Frame({'Z'});
        auto* results = dynamic_cast<ResultScene*>(next);
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(results->characterValue, c.value);
        EXPECT_EQ(results->stageFrames[2], 300);
        // The confirming update stores bossTimer as the third time before the sum is made: 100 +
        // 200 + 300.
        EXPECT_EQ(results->totalFrames, 600);
        delete next;
    }
}

TEST_F(StageFlowTest, TheLastLifeLostHandsOverToGameOverAtTheEndOfThatUpdate) {
    const struct {
        const char* name;
        int stage;
        int lives;
        bool beatInTheSameUpdate;
        bool gameOver;
    } cases[] = {
        {"last life in stage 2", 2, 1, false, true},
        {"last life in the update of the beating attack", 2, 1, true, true},
        {"a life left", 2, 2, false, false},
        {"stage 0 plays on below 1", 0, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInput();
        MakeScene("", c.stage);
        // Without protection, the enemy placed on the penguins' own spot costs a life in the very
        // next update.
        penguins().invincibleTimer = 0;
        penguins().hp = c.lives;
        penguins().x = 100;
        penguins().y = 100;
        Enemy* enemy = new Enemy();
        enemy->x = 100;
        enemy->y = 100;
        enemy->hp = 10;
        scene->enemies[0] = enemy;
        if (c.beatInTheSameUpdate) {
            // Beaten by the attack from the start spot, where the miss sends the penguins first.
            scene->SpawnBosses(BossKindQueenFish);
            scene->rightBoss->y = scene->leftBoss->y = 400;
            scene->rightBoss->hp = scene->leftBoss->hp = 5;
        }
        Scenes* next = Frame({'Z'});
        EXPECT_EQ(penguins().hp, c.lives - 1);
        // Beating the bosses still marks the stage as cleared, but the lost last life decides
        // which scene comes back.
        EXPECT_EQ(scene->stageCleared, c.beatInTheSameUpdate);
        if (c.gameOver) {
            EXPECT_NE(dynamic_cast<GameOverScene*>(next), nullptr);
        } else {
            EXPECT_EQ(next, scene.get());
        }
        // The scene that was updated stays with the fixture; only one handed over is deleted here.
        if (next != scene.get()) delete next;
    }
}

// A practice is its one stage: where a game would go on to the next stage, repeat stage 0, show the results or
// the game over, or leave for the title (Escape), it hands over to the practice menu, saying how it ended.
TEST_F(StageFlowTest, APracticeEndsAtThePracticeMenuWhereAGameWouldGoOn) {
    enum class Ending { Clear, LastLife, Escape };
    const struct {
        const char* name;
        int stage;
        Ending ending;
        PracticeEnd shown;
        int frames;
    } cases[] = {
        {"stage 0 cleared", 0, Ending::Clear, PracticeEnd::Cleared, 2222},
        {"stage 1 cleared", 1, Ending::Clear, PracticeEnd::Cleared, 3333},
        {"stage 3 cleared", 3, Ending::Clear, PracticeEnd::Cleared, 4444},
        {"the last life lost in stage 2", 2, Ending::LastLife, PracticeEnd::Lost, 5555},
        {"Escape in stage 1", 1, Ending::Escape, PracticeEnd::GivenUp, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInput();
        MakeScene(BossAtOnce, c.stage);
        scene->practice = true;
        Scenes* next = nullptr;
        switch (c.ending) {
            case Ending::Clear:
                scene->stageCleared = true;
                scene->bossTimer = c.frames;
                next = Confirm();
                break;
            case Ending::LastLife:
                scene->frameCounter = c.frames - 1;  // the frame of the loss counts
                penguins().hp = 1;
                // The life is taken outside an update, so the handover comes from the check in the
                // following Frame.
                scene->Miss();
                next = Frame();
                break;
            case Ending::Escape:
                next = Frame({VK_ESCAPE});
                break;
        }
        auto* menu = dynamic_cast<PracticeScene*>(next);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->runStage, c.stage);
        EXPECT_EQ(menu->runEnd, c.shown);
        // The time reported depends on the ending: bossTimer after a clear, frameCounter after the
        // last life, and 0 after Escape.
        EXPECT_EQ(menu->runFrames, c.frames);
        delete next;
    }
}

}  // namespace
