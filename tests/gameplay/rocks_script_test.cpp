/*
 * Checks how a stage script's rows become enemies, rocks and bosses, how rocks fall and appear at
 * random, and how units leave their tables. Tests set frameCounter by hand and call the scene's
 * update or spawn steps directly, so script time is whatever the test says. Units are read from
 * the slots and usually taken off again, which keeps one frame's or case's units from mixing with
 * the next. Random tests seed the generator, make the expected draws themselves and seed it again
 * for the scene, so the order and number of draws count as much as the values.
 */
#include <climits>
#include <map>

#include "tests/gameplay/play_fixture.h"

namespace {

class RocksScriptTest : public PlayFixture {
protected:
    // Runs the script (and the enemies) for frames first..last, taking each frame's new enemies off.
    std::vector<SeenEnemy> RunScript(int first, int last) {
        std::vector<SeenEnemy> seen;
        for (int frame = first; frame <= last; ++frame) {
            // The script compares its row times with this counter, so a test can begin at any
            // frame.
            scene->frameCounter = frame;
            scene->UpdateEnemies();
            // Taking the enemies off at once makes the recorded frame the one they appeared in,
            // and slot order then matches row order within a frame.
            for (const SeenEnemy& enemy : TakeEnemies(frame)) seen.push_back(enemy);
        }
        return seen;
    }
};

// A row starts with its time and is held back until the rows before it have fired. With times 50
// then 20, the second row is already overdue when the first fires, so both come in frame 50. A
// time of -1 ends the script, and the row for frame 4 behind it is never read.
TEST_F(RocksScriptTest, RowsFireInTheFirstFrameThatReachesThem) {
    const struct {
        const char* name;
        const char* script;
        std::vector<int> frames;  // the frame each enemy appeared in, in order
    } cases[] = {
        {"times 0, 0 and 5", "0,1,1,10,0,0\n0,1,1,20,0,0\n5,1,1,30,0,0\n", {0, 0, 5}},
        {"times 50 then 20 fire together", "50,1,1,10,0,0\n20,1,1,20,0,0\n", {50, 50}},
        {"an empty script creates nothing", "", {}},
        {"a row after the end is never reached", "3,1,1,10,0,0\n-1,1,1,10,0,0\n4,1,1,10,0,0\n", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene(c.script);
        std::vector<int> frames;
        for (const SeenEnemy& enemy : RunScript(0, 60)) frames.push_back(enemy.frame);
        EXPECT_EQ(frames, c.frames);
    }
}

// After the time come type, side, x, y and heading. A y of 0 puts an enemy at -32; other values
// are kept. A rock starts at -32 whatever its row says, so the 300 here is ignored. An enemy keeps
// its field's own x next to its side, while a rock in the right field has the offset added: 64
// becomes 480.
TEST_F(RocksScriptTest, RowsPlaceTheirUnitsAsWritten) {
    MakeScene(
        "0,3,1,100,0,0\n"      // left field, just above it
        "0,2,2,50,200,90\n"    // right field, heading 90 degrees
        "0,4,7,60,70,-45\n"    // a field number other than 1 and 2 is passed on
        "0,-10,2,64,300,0\n"   // a rock in the right field
        "0,-10,1,352,0,0\n");  // a rock in the left field's last column
    const std::vector<SeenEnemy> seen = RunScript(0, 0);
    ASSERT_EQ(seen.size(), 3u);
    const struct {
        int type, side;
        double x, y, heading;
    // Headings to the last bit: degrees times pi, then divided by 180 (90 and -45 both round differently
    // when pi / 180 is taken first).
    } expected[] = {{3, SideLeft, 100, -32, 0.0},
                    {2, SideRight, 50, 200, 0x1.921fb54442eebp+0},
                    {4, 7, 60, 70, -0x1.921fb54442eebp-1}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].type, expected[i].type);
        EXPECT_EQ(seen[i].side, expected[i].side);
        EXPECT_EQ(seen[i].x, expected[i].x);
        EXPECT_EQ(seen[i].y, expected[i].y);
        // Compared bit for bit: the expected value for 90 degrees ends in 42eeb, where the double
        // nearest to pi / 2 ends in 42d18. Changing the scene's pi constant, even to a more
        // precise one, fails here.
        EXPECT_EQ(seen[i].heading, expected[i].heading);
    }
    const auto rocks = TakeRocks();
    ASSERT_EQ(rocks.size(), 2u);
    EXPECT_EQ(rocks[0], std::make_pair(416.0 + 64, -32.0));
    EXPECT_EQ(rocks[1], std::make_pair(352.0, -32.0));
}

// A coordinate of 1000 asks for a random place. RndUpTo includes its limit, so x runs from 0 - 32
// = -32 to 384 - 32 = 352 and y from -32 to 568.
TEST_F(RocksScriptTest, RandomPlacesDrawXThenYWithinTheField) {
    std::string script;
    for (int row = 0; row < 300; ++row) script += "0,1,1,1000,1000,0\n";
    script += "0,1,1,1000,77,0\n0,1,1,66,1000,0\n";
    MakeScene(script);
    RndSeed(99);
    std::vector<std::pair<int, int>> expected;
    for (int row = 0; row < 300; ++row) {
        // x is drawn in its own statement because C++ does not fix the order in which function
        // arguments are evaluated, and the scene draws x before y.
        const int x = RndUpTo(384) - 32;
        expected.emplace_back(x, RndUpTo(600) - 32);
    }
    // The last two rows draw one number each: the first for its x, the second for its y. A draw
    // wasted on the fixed coordinate would shift lastY.
    const int lastX = RndUpTo(384) - 32;
    const int lastY = RndUpTo(600) - 32;

    RndSeed(99);
    const std::vector<SeenEnemy> seen = RunScript(0, 0);
    ASSERT_EQ(seen.size(), 302u);
    double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
    for (int row = 0; row < 300; ++row) {
        EXPECT_EQ(seen[row].x, expected[row].first) << "row " << row;
        EXPECT_EQ(seen[row].y, expected[row].second) << "row " << row;
        lowX = std::min(lowX, seen[row].x);
        highX = std::max(highX, seen[row].x);
        lowY = std::min(lowY, seen[row].y);
        highY = std::max(highY, seen[row].y);
    }
    EXPECT_GE(lowX, -32);
    EXPECT_LE(highX, 352);
    EXPECT_GE(lowY, -32);
    EXPECT_LE(highY, 568);
    // The range checks above would also pass if all places were bunched in the middle; these ask
    // for some close to each edge.
    EXPECT_LT(lowX, 0);
    EXPECT_GT(highX, 320);
    EXPECT_LT(lowY, 0);
    EXPECT_GT(highY, 530);
    // Either coordinate may be random on its own.
    EXPECT_EQ(seen[300].x, lastX);
    EXPECT_EQ(seen[300].y, 77);
    EXPECT_EQ(seen[301].x, 66);
    EXPECT_EQ(seen[301].y, lastY);
}

// The smallest int is listed because it has no positive counterpart: negating it to get a boss
// kind would overflow. Type 49 has no row in the test's enemy file and still makes an enemy, so
// the limit is the size of the table and not what the file fills in.
TEST_F(RocksScriptTest, RowsOutsideTheTablesCreateNothingAndStillCount) {
    const struct {
        const char* name;
        const char* script;
        int enemies, rocks;
        bool bosses;
    } cases[] = {
        {"type 0", "0,0,1,10,10,0\n", 0, 0, false},
        {"type 50 is past the enemy table", "0,50,1,10,10,0\n", 0, 0, false},
        {"type 49 is the last entry", "0,49,1,10,10,0\n", 1, 0, false},
        {"the largest type", "0,2147483647,1,10,10,0\n", 0, 0, false},
        {"type -4 is no boss kind", "0,-4,1,10,10,0\n", 0, 0, false},
        {"the smallest type", "0,-2147483648,1,10,10,0\n", 0, 0, false},
        {"type -9", "0,-9,1,10,10,0\n", 0, 0, false},
        {"a rock with a negative side", "0,-10,-1,10,0,0\n", 0, 0, false},
        {"a rock with side 0 goes left, 3 right", "0,-10,0,10,0,0\n0,-10,3,10,0,0\n", 0, 2, false},
        {"a boss row", "0,-2,1,0,0,0\n", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra row for frame 1 is a probe: it can only fire if the cursor got past the row
        // under test.
        MakeScene(std::string(c.script) + "1,1,1,10,10,0\n");
        scene->frameCounter = 0;
        scene->UpdateEnemies();
        EXPECT_EQ(CountEnemies(), c.enemies);
        EXPECT_EQ(scene->bossFight, c.bosses);
        EXPECT_EQ(scene->rightBoss != nullptr, c.bosses);
        const auto rocks = TakeRocks();
        ASSERT_EQ(static_cast<int>(rocks.size()), c.rocks);
        if (c.rocks == 2) {
            EXPECT_EQ(rocks[0].first, 10.0);
            // Side 3 is handled as the right field, so x is 10 + 416.
            EXPECT_EQ(rocks[1].first, 426.0);
        }
        // The cursor moved past the row: the next one fires in the next frame.
        TakeEnemies(0);
        scene->frameCounter = 1;
        scene->UpdateEnemies();
        // The enemy from the type 49 case was taken off before this frame, so one enemy means the
        // probe row fired.
        EXPECT_EQ(CountEnemies(), 1);
    }
}

TEST_F(RocksScriptTest, SpawnsRefuseWhatLiesOutsideTheirTables) {
    MakeScene("");
    // A type whose picture index lies outside the picture table (the file reader would not let one in).
    scene->enemyTypes[7].picture = 50;
    scene->SpawnEnemy(10, 7, SideLeft, 10, 0);
    scene->enemyTypes[7].picture = -1;
    scene->SpawnEnemy(10, 7, SideLeft, 10, 0);
    // A negative type must be refused before it is used as an index.
    scene->SpawnEnemy(10, -1, SideLeft, 10, 0);
    EXPECT_EQ(CountEnemies(), 0);

    // A second boss row while the bosses stand creates nothing: the first fight goes on unchanged.
    scene->SpawnBosses(1);
    Boss* right = scene->rightBoss;
    Boss* left = scene->leftBoss;
    // A value no new fight would start with, so a refused boss row that still restarted the timer
    // would show.
    scene->bossTimer = 40;
    scene->SpawnBosses(2);
    scene->SpawnBosses(0);
    scene->SpawnBosses(4);
    EXPECT_EQ(scene->rightBoss, right);
    EXPECT_EQ(scene->leftBoss, left);
    EXPECT_EQ(scene->rightBoss->kind, 1);
    EXPECT_EQ(scene->bossTimer, 40);

    // Full tables: nothing more is made, nothing breaks.
    for (int slot = 0; slot < UnitSlotCount; ++slot) {
        // The arguments are x, type, side, y and heading; the x values do not matter here, only
        // that each call takes a slot.
        scene->SpawnEnemy(slot % 300, 1, SideRight, 0, 0);
        scene->SpawnRock(0, SideLeft);
        scene->SpawnHitEffect(0, 0, SideLeft);
    }
    Enemy* lastEnemy = scene->enemies[UnitSlotCount - 1];
    scene->SpawnEnemy(5, 1, SideRight, 0, 0);
    scene->SpawnRock(0, SideLeft);
    scene->SpawnHitEffect(0, 0, SideLeft);
    EXPECT_EQ(CountEnemies(), UnitSlotCount);
    EXPECT_EQ(CountRocks(), UnitSlotCount);
    // The same pointer shows that a spawn into a full table leaves the last slot's unit in place
    // instead of replacing it.
    EXPECT_EQ(scene->enemies[UnitSlotCount - 1], lastEnemy);

    // The lowest free slot is taken.
    DeleteAndClear(scene->enemies[123]);
    // Type 2 tells the newcomer from the type 1 enemies that fill the other slots.
    scene->SpawnEnemy(5, 2, SideRight, 0, 0);
    ASSERT_NE(scene->enemies[123], nullptr);
    EXPECT_EQ(scene->enemies[123]->typeIndex, 2);
}

// An aimed enemy ignores the heading passed in and points at the penguin of its own field, with 0
// meaning straight down. From (300, -100) to the right penguin at (300.5, 500) the distances are
// 0.5 and 600, so the heading is atan2(600, 0.5) minus a quarter turn, just below 0.
TEST_F(RocksScriptTest, SpawnEnemyCopiesItsTypeAndAimsAimedOnes) {
    MakeScene("");
    // Type 5 names picture 4 in the enemy file, so these two made-up handles must turn up in the
    // enemy.
    scene->pictures[4] = {21, 22};
    PlacePenguins(300.5, 500.0, 40, 500);
    scene->SpawnEnemy(300, 5, SideRight, -100, 2.0);
    scene->SpawnEnemy(40, 5, SideLeft, 0, 2.0);
    scene->SpawnEnemy(40, 2, SideLeft, 0, 2.0);
    for (int slot = 0; slot < 3; ++slot) ASSERT_NE(scene->enemies[slot], nullptr) << "slot " << slot;
    const Enemy& aimed = *scene->enemies[0];
    EXPECT_EQ(aimed.hp, 10);
    EXPECT_EQ(aimed.speed, 3.0);
    EXPECT_EQ(aimed.aimed, 1);
    EXPECT_EQ(aimed.picture1, 21);
    EXPECT_EQ(aimed.picture2, 22);
    EXPECT_EQ(aimed.target, scene->player);
    EXPECT_DOUBLE_EQ(aimed.heading, std::atan2(600.0, 0.5) - HalfPi);
    // The left enemy stands right above its penguin at x 40. A tolerance is needed because HalfPi
    // need not match atan2's result to the last bit.
    EXPECT_NEAR(scene->enemies[1]->heading, 0.0, 1e-12);
    // Type 2 is not aimed and keeps the heading it was given.
    EXPECT_EQ(scene->enemies[2]->heading, 2.0);
    EXPECT_EQ(scene->enemies[2]->picture1, NoPicture);
}

// The limits themselves still count as inside; an enemy goes once it is past them. There is no
// limit upwards, so an enemy may wait far above the field.
TEST_F(RocksScriptTest, EnemiesLeavingTheFieldAreRemoved) {
    MakeScene("");
    const struct {
        const char* name;
        double x, y;
        bool stays;
    } cases[] = {
        {"x -64 stays", -64, 100, true},     {"x -64.5 goes", -64.5, 100, false},
        {"x 448 stays", 448, 100, true},     {"x 448.5 goes", 448.5, 100, false},
        {"y 664 stays", 100, 664, true},     {"y 664.5 goes", 100, 664.5, false},
        {"far above stays", 100, -5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->SpawnEnemy(0, 1, SideLeft, 0, 0);
        scene->enemies[0]->x = c.x;
        scene->enemies[0]->y = c.y;
        scene->UpdateEnemies();
        EXPECT_EQ(scene->enemies[0] != nullptr, c.stays);
        // A survivor must have been updated exactly once. For a removed enemy the expression gives
        // 1, which avoids reading through the null slot.
        EXPECT_EQ(scene->enemies[0] != nullptr ? scene->enemies[0]->frameCount : 1, 1);
        // Empties slot 0, which the next case expects its enemy to take.
        TakeEnemies(0);
    }
}

TEST_F(RocksScriptTest, ARockFallsTwoPixelsAFrameAndGoesAtY632) {
    MakeScene("");
    scene->SpawnRock(0, SideRight);
    ASSERT_NE(scene->rocks[0], nullptr);
    EXPECT_EQ(scene->rocks[0]->x, 416.0);
    EXPECT_EQ(scene->rocks[0]->y, -32.0);
    // Off the rock ticks, so no new rocks come.
    scene->frameCounter = 1;
    for (int frame = 1; frame <= 331; ++frame) {
        scene->UpdateRocks();
        ASSERT_NE(scene->rocks[0], nullptr) << "frame " << frame;
        EXPECT_EQ(scene->rocks[0]->hp, RockHp);
    }
    // 331 steps of 2 from -32 give 630; the next step reaches 632 and removes the rock.
    EXPECT_EQ(scene->rocks[0]->y, 630.0);
    scene->UpdateRocks();
    EXPECT_EQ(scene->rocks[0], nullptr);
}

// Rock ticks come every 16 frames, so 3200 frames hold 200 of them. The scene's run is recorded
// first and then compared with the same draws replayed from the same seed.
TEST_F(RocksScriptTest, RockTicksDrawChanceThenColumnPerFieldAndSpaceRocks) {
    MakeScene("");
    // Penguins out of the way of every column would need a rockless field; instead pushes are harmless
    // while invincible.
    const uint32_t seed = 2024;
    RndSeed(seed);
    std::vector<std::pair<int, double>> events;  // frame, rock x
    for (int frame = 0; frame < 16 * 200; ++frame) {
        penguins().invincibleTimer = 100;
        scene->frameCounter = frame;
        scene->UpdateRocks();
        for (const auto& rock : TakeRocks()) {
            // New rocks are still at -32 when they are taken, so the call that makes a rock does
            // not move it.
            if (rock.second == -32.0) events.emplace_back(frame, rock.first);
        }
    }

    // The same draws made by hand, in the order recorded runs rely on: left chance, left column, right chance,
    // right column; a field that got a rock sits out the next tick.
    RndSeed(seed);
    std::vector<std::pair<int, double>> expected;
    int leftWait = 0;
    int rightWait = 0;
    for (int frame = 0; frame < 16 * 200; frame += 16) {
        // The waits count down before the chance is drawn. After a rock the wait is 2: the next
        // tick lowers it to 1 and is skipped, the one after lowers it to 0 and may give a rock, 32
        // frames later at the earliest.
        if (leftWait > 0) --leftWait;
        if (rightWait > 0) --rightWait;
        // The wait is tested first, so a waiting field draws no number at all; drawing one and
        // ignoring it would shift everything after it.
        if (leftWait == 0 && RndUpTo(2) == 0) {
            expected.emplace_back(frame, RndUpTo(11) * 32.0);
            leftWait = 2;
        }
        if (rightWait == 0 && RndUpTo(2) == 0) {
            expected.emplace_back(frame, 416 + RndUpTo(11) * 32.0);
            rightWait = 2;
        }
    }
    EXPECT_EQ(events, expected);

    // Starting at -100 lets a rock in frame 0 pass the gap check below.
    std::map<bool, int> lastFrame = {{false, -100}, {true, -100}};
    std::map<bool, int> count;
    for (const auto& [frame, x] : events) {
        // Any x between the two fields' columns separates them: the left ones end at 352 and the
        // right ones start at 416.
        const bool right = x >= 384;
        EXPECT_EQ(frame % 16, 0);
        EXPECT_GE(frame - lastFrame[right], 32) << "frame " << frame;
        EXPECT_EQ(static_cast<int>(x) % 32, 0);
        lastFrame[right] = frame;
        ++count[right];
    }
    // One chance in three on each tick a field may take: about 200 / 4 rocks per field.
    EXPECT_GT(count[false], 35);
    EXPECT_LT(count[false], 70);
    EXPECT_GT(count[true], 35);
    EXPECT_LT(count[true], 70);
}

TEST_F(RocksScriptTest, FrameZeroGivesEachFieldARockOneTimeInThree) {
    MakeScene("");
    int left = 0;
    int right = 0;
    const int seeds = 600;
    for (int seed = 1; seed <= seeds; ++seed) {
        RndSeed(seed);
        // Both waits are cleared for each seed, because a rock from the previous seed would make
        // its field skip this tick.
        scene->leftRockCooldown = 0;
        scene->rightRockCooldown = 0;
        scene->frameCounter = 0;
        scene->UpdateRocks();
        for (const auto& rock : TakeRocks()) (rock.first >= 384 ? right : left) += 1;
    }
    // A third of 600 is 200. The seeds are fixed, so the counts are the same in every run, and the
    // margin of 50 leaves room for another generator.
    EXPECT_NEAR(left, seeds / 3, 50);
    EXPECT_NEAR(right, seeds / 3, 50);
}

TEST_F(RocksScriptTest, AHitEffectLastsFourFrames) {
    MakeScene("");
    // A made-up handle, set before the spawn because the effect takes its picture when it is made.
    scene->attackEffectImage = 77;
    scene->SpawnHitEffect(12, 34, SideRight);
    ASSERT_NE(scene->effects[0], nullptr);
    EXPECT_EQ(scene->effects[0]->x, 12.0);
    EXPECT_EQ(scene->effects[0]->y, 34.0);
    EXPECT_EQ(scene->effects[0]->side, SideRight);
    EXPECT_EQ(scene->effects[0]->picture1, 77);
    for (int frame = 1; frame <= 3; ++frame) {
        scene->UpdateEffects();
        ASSERT_NE(scene->effects[0], nullptr) << "frame " << frame;
        EXPECT_EQ(scene->effects[0]->frameCount, frame);
    }
    // The fourth update removes the effect, so it can be seen with frame counts up to 3.
    scene->UpdateEffects();
    EXPECT_EQ(scene->effects[0], nullptr);
}

}  // namespace
