/*
 * Drives a scene's boss fight frame by frame and checks where both bosses move, which enemies and
 * rocks they send and in which frame. A test starts a fight of kind 1, 2 or 3, runs it past the
 * shared descent, then steps on while recording what appears. Two counters matter: bossTimer
 * numbers the fight's frames and labels the enemies, while the stage's frameCounter times the rock
 * rows. Enemies and rocks are taken off the field as they are read, so each reading holds only
 * what came since the last one.
 */
#include <map>
#include <set>

#include "tests/gameplay/play_fixture.h"

namespace {

constexpr int EntryFrames = 89;  // from y -128 to 50 at 2 a frame
// Headings are compared with EXPECT_EQ, so the digits here must match the scene's value exactly; a
// rounded constant would fail.
constexpr double FanSpread = 0.3490658503988889;

class BossFightTest : public PlayFixture {
protected:
    // Builds a fresh scene on each call, so tests that loop over kinds or cases carry nothing over
    // from the previous fight.
    void StartFight(int kind) {
        MakeScene("");
        scene->SpawnBosses(kind);
        ASSERT_TRUE(scene->bossFight);
        ASSERT_NE(scene->rightBoss, nullptr);
        ASSERT_NE(scene->leftBoss, nullptr);
    }

    // Looked up through the scene at each call, so it follows the scene StartFight has just made;
    // a reference kept across StartFight would not.
    Boss& right() { return *scene->rightBoss; }
    Boss& left() { return *scene->leftBoss; }

    // One frame of the fight as the scene runs it, the stage's frame counter going on with it. The enemies it
    // sent are taken off the field and returned.
    std::vector<SeenEnemy> Step() {
        // Read before the update, which moves bossTimer on, so enemies carry the number of the
        // frame that sent them: the first Step after RunUntil(89) reports 89.
        const int frame = scene->bossTimer;
        scene->UpdateBossFight();
        ++scene->frameCounter;
        return TakeEnemies(frame);
    }

    // Runs the fight until bossTimer reaches `frame`, collecting every enemy sent.
    std::vector<SeenEnemy> RunUntil(int frame) {
        std::vector<SeenEnemy> all;
        // The end is exclusive: frame `frame` itself has not run yet and is the next Step's. If
        // the timer is already there, nothing runs and the result is empty.
        while (scene->bossTimer < frame) {
            for (const SeenEnemy& enemy : Step()) all.push_back(enemy);
        }
        return all;
    }
};

TEST_F(BossFightTest, BothBossesDescendTogetherForEightyNineFramesAndDoNothingElse) {
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        StartFight(kind);
        EXPECT_EQ(scene->bossTimer, 0);
        EXPECT_EQ(right().y, -128.0);
        // 88 frames bring y to -128 + 88 * 2 = 48, one step short, so the single Step below shows
        // the landing at 50 on its own.
        const std::vector<SeenEnemy> sent = RunUntil(EntryFrames - 1);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(right().y, 48.0);
        EXPECT_EQ(left().y, 48.0);
        EXPECT_EQ(right().x, 128.0);
        Step();
        EXPECT_EQ(right().y, 50.0);
        EXPECT_EQ(left().y, 50.0);
        EXPECT_EQ(scene->bossTimer, EntryFrames);
        EXPECT_EQ(right().frameCount, EntryFrames);
        EXPECT_TRUE(TakeRocks().empty());
    }
}

TEST_F(BossFightTest, QueenFishSwaysAndSendsAVolleyEverySixtyFrames) {
    StartFight(1);
    RunUntil(EntryFrames);
    EXPECT_EQ(right().state, EntryFrames);

    std::map<int, double> swayAt;
    std::vector<SeenEnemy> sent;
    // e counts frames from the end of the descent, so e 0 is fight frame 89. The end is inclusive
    // to catch the volley at 480.
    for (int e = 0; e <= 480; ++e) {
        for (const SeenEnemy& enemy : Step()) sent.push_back(enemy);
        swayAt[e] = right().x;
        EXPECT_EQ(left().x, right().x) << "e " << e;
        EXPECT_EQ(right().y, 50.0);
    }
    EXPECT_NEAR(swayAt[0], 128.0, 1e-9);
    EXPECT_NEAR(swayAt[170], 128.0, 1e-9);
    EXPECT_NEAR(swayAt[340], 128.0, 1e-9);
    // The sway is 100 either side of 128 and repeats every 170 frames, going left first. Its
    // extremes fall at 42.5 and 127.5, between whole frames, hence the wider tolerance here.
    EXPECT_NEAR(swayAt[42], 28.0, 0.1);
    EXPECT_NEAR(swayAt[127], 228.0, 0.1);
    for (const auto& [e, x] : swayAt) {
        EXPECT_GE(x, 28.0 - 1e-9);
        EXPECT_LE(x, 228.0 + 1e-9);
    }

    const struct {
        int e;
        // One volley every 60 frames, with type 10 in place of 2 in each fourth: 180 and 420.
        int type;
    } volleys[] = {{0, 2}, {60, 2}, {120, 2}, {180, 10}, {240, 2}, {300, 2}, {360, 2}, {420, 10}, {480, 2}};
    ASSERT_EQ(sent.size(), 2 * std::size(volleys));
    for (size_t i = 0; i < std::size(volleys); ++i) {
        SCOPED_TRACE(volleys[i].e);
        // Each volley is a pair, the right side's enemy first, so volley i sits at 2i and 2i + 1.
        const SeenEnemy& toRight = sent[2 * i];
        const SeenEnemy& toLeft = sent[2 * i + 1];
        EXPECT_EQ(toRight.frame, EntryFrames + volleys[i].e);
        EXPECT_EQ(toLeft.frame, EntryFrames + volleys[i].e);
        EXPECT_EQ(toRight.type, volleys[i].type);
        EXPECT_EQ(toLeft.type, volleys[i].type);
        EXPECT_EQ(toRight.side, SideRight);
        EXPECT_EQ(toLeft.side, SideLeft);
        // The enemy starts 64 right of the boss's position after that frame's move, with the
        // fraction cut off.
        EXPECT_EQ(toRight.x, static_cast<int>(swayAt[volleys[i].e] + 64));
        EXPECT_EQ(toLeft.x, toRight.x);
        EXPECT_EQ(toRight.y, 50.0);
        EXPECT_EQ(toRight.heading, 0.0);
    }
}

TEST_F(BossFightTest, KillerWhalesAimGlideAndFanInACycleOf364Frames) {
    StartFight(2);
    penguins().x = 300.0;
    penguins().leftX = 40;
    RunUntil(EntryFrames);

    std::map<int, std::vector<SeenEnemy>> byFrame;
    // Inclusive, so the 365th frame shows the cycle starting again with rain on the right.
    for (int frame = EntryFrames; frame <= EntryFrames + 364; ++frame) {
        for (const SeenEnemy& enemy : Step()) byFrame[enemy.frame].push_back(enemy);
        // The penguins move after the aim; the glide keeps to where they stood.
        if (frame == EntryFrames + 10) {
            penguins().x = 100.0;
            penguins().leftX = 200;
        }
        if (frame == EntryFrames + 60) {
            // Each whale stops 32 left of where its penguin stood at the aim: 300 gives 268 and 40
            // gives 8, reached before the fans at +61.
            EXPECT_NEAR(right().x, 300.0 - 32, 1e-9);
            EXPECT_NEAR(left().x, 40.0 - 32, 1e-9);
        }
    }

    const int first = EntryFrames;
    std::vector<int> frames;
    // Collected before the checks below, because byFrame[frame] adds an empty entry for a missing
    // frame and would hide the gap.
    for (const auto& [frame, enemies] : byFrame) frames.push_back(frame);
    EXPECT_EQ(frames, (std::vector<int>{first, first + 61, first + 182, first + 243, first + 364}));

    const auto expectRain = [&](int frame, int side) {
        SCOPED_TRACE(frame);
        const std::vector<SeenEnemy>& rain = byFrame[frame];
        ASSERT_EQ(rain.size(), 3u);
        const double xs[] = {32, 176, 320};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rain[i].type, 3);
            EXPECT_EQ(rain[i].side, side);
            EXPECT_EQ(rain[i].x, xs[i]);
            EXPECT_EQ(rain[i].y, -32.0);
            EXPECT_EQ(rain[i].heading, 0.0);
        }
    };
    expectRain(first, SideRight);
    expectRain(first + 182, SideLeft);
    expectRain(first + 364, SideRight);

    const auto expectFans = [&](int frame, int straightType, double rightX, double leftX) {
        SCOPED_TRACE(frame);
        const std::vector<SeenEnemy>& fans = byFrame[frame];
        ASSERT_EQ(fans.size(), 6u);
        const int types[] = {straightType, 1, 1};
        // Each whale sends one enemy straight and one to either side, in this order; the right
        // whale's three come before the left's.
        const double headings[] = {0.0, FanSpread, -FanSpread};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(fans[i].side, i < 3 ? SideRight : SideLeft);
            EXPECT_EQ(fans[i].type, types[i % 3]);
            EXPECT_EQ(fans[i].heading, headings[i % 3]);
            EXPECT_NEAR(fans[i].x, (i < 3 ? rightX : leftX) + 32, 1.0);
            EXPECT_EQ(fans[i].y, 50.0);
        }
    };
    expectFans(first + 61, 10, 268, 8);
    // The second aim was at the penguins' new places, 100 and 200.
    expectFans(first + 243, 4, 68, 168);
}

TEST_F(BossFightTest, WhalesPatrolHoverDiveAndClimbEachOverItsOwnPenguin) {
    StartFight(3);
    penguins().x = 176.0;  // under the right whale from the start
    penguins().leftX = 0;  // reached by the left whale only at the end of its patrol
    RunUntil(EntryFrames);
    EXPECT_EQ(right().state, 1);
    EXPECT_EQ(left().state, 1);

    std::vector<SeenEnemy> sent;
    std::map<int, std::pair<int, double>> rightAt;  // frame: state, y
    std::map<int, std::pair<int, double>> leftAt;   // frame: state, x
    for (int frame = EntryFrames; frame <= 360; ++frame) {
        for (const SeenEnemy& enemy : Step()) sent.push_back(enemy);
        rightAt[frame] = {right().state, right().y};
        leftAt[frame] = {left().state, left().x};
    }

    const struct {
        int frame;
        int state;
        double y;
    } rightTimeline[] = {
        {89, 11, 50},  {118, 11, 50}, {119, 21, 50},  {120, 21, 56},  {198, 21, 524},
        {199, 31, 530}, {200, 31, 527}, {358, 31, 53}, {359, 1, 50},   {360, 11, 50},
    };
    for (const auto& row : rightTimeline) {
        EXPECT_EQ(rightAt[row.frame].first, row.state) << "frame " << row.frame;
        EXPECT_EQ(rightAt[row.frame].second, row.y) << "frame " << row.frame;
    }
    EXPECT_EQ(right().x, 128.0);

    const struct {
        int frame;
        int state;
        double x;
    } leftTimeline[] = {
        {89, 1, 130}, {151, 1, 254}, {152, 2, 256}, {279, 2, 2}, {280, 11, 0}, {310, 21, 0}, {311, 21, 0},
    };
    for (const auto& row : leftTimeline) {
        EXPECT_EQ(leftAt[row.frame].first, row.state) << "frame " << row.frame;
        EXPECT_EQ(leftAt[row.frame].second, row.x) << "frame " << row.frame;
    }

    // Two enemies on the way up, the second as the whale is back at y 50.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].frame, 279);
    EXPECT_EQ(sent[1].frame, 359);
    for (const SeenEnemy& enemy : sent) {
        EXPECT_EQ(enemy.type, 2);
        EXPECT_EQ(enemy.side, SideRight);
        EXPECT_EQ(enemy.x, 176.0);
    }
    // Enemies appear 16 below the whale: at frame 279 it is at 530 - 80 * 3 = 290, giving 306, and
    // at 359 it is at 50, giving 66.
    EXPECT_EQ(sent[0].y, 306.0);
    EXPECT_EQ(sent[1].y, 66.0);
}

TEST_F(BossFightTest, WeakWhalesDropRockRowsEvery480StageFrames) {
    const struct {
        const char* name;
        int rightHp, leftHp;
        bool rows;
    } cases[] = {
        {"more than a third left", 34, 100, false},
        {"a third or less", 33, 100, true},
        {"both beaten", -20, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartFight(3);
        penguins().x = 0.0;
        penguins().leftX = 0;
        right().hp = c.rightHp;
        left().hp = c.leftHp;
        scene->frameCounter = 0;
        RunUntil(EntryFrames);
        // The descent passes stage frame 0, which is a row frame, yet no rocks may fall before the
        // bosses are in place.
        EXPECT_TRUE(TakeRocks().empty());

        RndSeed(31);
        std::vector<int> gaps;
        if (c.rows) {
            // Draws the five gaps ahead from the same seed that the run then starts with. This
            // matches only while the fight draws one RndUpTo(6) per row and nothing else from the
            // generator.
            for (int row = 0; row < 5; ++row) gaps.push_back(RndUpTo(6));
        }
        RndSeed(31);
        std::map<int, std::vector<std::pair<double, double>>> rowsAt;
        // Step moves frameCounter on, so the loop has no increment of its own. Setting it back to
        // 0 puts the first row in the first frame.
        for (scene->frameCounter = 0; scene->frameCounter <= 1000;) {
            const int stageFrame = scene->frameCounter;
            Step();
            const auto rocks = TakeRocks();
            if (!rocks.empty()) rowsAt[stageFrame] = rocks;
        }
        if (!c.rows) {
            EXPECT_TRUE(rowsAt.empty());
            continue;
        }
        const struct {
            int frame;
            bool rightField;
        } expected[] = {{0, true}, {224, false}, {480, true}, {704, false}, {960, true}};
        ASSERT_EQ(rowsAt.size(), std::size(expected));
        int row = 0;
        for (const auto& e : expected) {
            SCOPED_TRACE(e.frame);
            ASSERT_EQ(rowsAt.count(e.frame), 1u);
            std::set<int> columns;
            for (const auto& [x, y] : rowsAt[e.frame]) {
                EXPECT_EQ(y, -32.0);
                EXPECT_EQ(x >= 384, e.rightField);
                // The right field's columns start at x 416 and the left's at 0, so the remainder
                // maps both to 0 to 11: x 480 leaves 64, column 2.
                columns.insert((static_cast<int>(x) % 416) / 32);
            }
            const int gap = gaps[row++];
            std::set<int> expectedColumns;
            for (int column = 0; column < 12; ++column) {
                // The gap is six columns wide: a gap of 2 leaves 2 to 7 open and puts rocks in 0,
                // 1 and 8 to 11.
                if (column < gap || column >= gap + 6) expectedColumns.insert(column);
            }
            EXPECT_EQ(columns, expectedColumns);
        }
    }
}

TEST_F(BossFightTest, SpawnBossesStartsTheFightWithEachKindsPictures) {
    MakeScene("");
    scene->queenFishImages[0] = 11;
    scene->queenFishImages[1] = 12;
    scene->queenFishImages[2] = 13;
    scene->whaleImages[0] = 21;  // whale2
    scene->whaleImages[1] = 22;  // whale4
    scene->whaleImages[2] = 23;  // whale3
    // A leftover timer value, to show that SpawnBosses sets it back to 0.
    scene->bossTimer = 500;
    scene->SpawnBosses(1);
    EXPECT_TRUE(scene->bossFight);
    EXPECT_EQ(scene->bossTimer, 0);
    for (Boss* boss : {scene->rightBoss, scene->leftBoss}) {
        EXPECT_EQ(boss->picture1, 11);
        EXPECT_EQ(boss->picture2, 12);
        EXPECT_EQ(boss->hitPicture, 13);
        EXPECT_EQ(boss->picture3, 0);
        EXPECT_EQ(boss->hp, 200);
    }
    EXPECT_EQ(scene->rightBoss->side, SideRight);
    EXPECT_EQ(scene->leftBoss->side, SideLeft);

    MakeScene("");
    scene->whaleImages[0] = 21;
    scene->whaleImages[1] = 22;
    scene->whaleImages[2] = 23;
    scene->SpawnBosses(3);
    // The whale pictures are not taken in array order: picture1 and hitPicture share index 1,
    // picture2 is index 0 and picture3 index 2.
    EXPECT_EQ(scene->leftBoss->picture1, 22);
    EXPECT_EQ(scene->leftBoss->picture2, 21);
    EXPECT_EQ(scene->leftBoss->picture3, 23);
    EXPECT_EQ(scene->leftBoss->hitPicture, 22);
}

}  // namespace
