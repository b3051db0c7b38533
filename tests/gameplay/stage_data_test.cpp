/*
 * Checks how the scene reads its text tables (enemy types, picture pairs and stage scripts) and
 * how a stage start resets the play state. Tests write small files into a temporary folder, call
 * one loader on the scene and then go through the whole table, so entries that should have stayed
 * empty are checked as well as the filled ones. Table-driven tests reuse one scene for all their
 * cases, which means each load must also clear what the load before it left. The last tests dirty
 * the scene by hand and verify which fields StartStage resets and which it keeps.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

// A headless kit and an action scene made in an empty folder; each test writes the files it reads.
class StageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KitInit(), 0);
        // Made after the kit is running and while the folder is still empty, so the tables start
        // without any data from files.
        scene = std::make_unique<GameActScene>(1);
    }
    void TearDown() override {
        // The scene goes before the kit ends, because releasing its pictures and sounds needs a
        // running kit.
        scene.reset();
        KitEnd();
    }

    // Reads `text` as a stage file through LoadStageScript.
    void LoadScript(const std::string& text) {
        folder.WriteFile("data/script.txt", text);
        FILE* file = std::fopen("data/script.txt", "r");
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on with the script unchanged.
        ASSERT_NE(file, nullptr);
        scene->LoadStageScript(file);
    }

    // The row holding the first end marker equals the number of rows before it. Returns -1 if the
    // table has no marker at all, which no expected length matches.
    int ScriptLength() const {
        for (int row = 0; row < ScriptCapacity; ++row) {
            if (scene->script[row].time == ScriptEndTime) return row;
        }
        return -1;
    }

    // Gives -1 for a handle without a loaded picture, which the tests use as their sign for "not
    // loaded".
    static int WidthOf(int image) {
        int width = -1, height = -1;
        GfxGetImageSize(image, &width, &height);
        return width;
    }

    // Declared before the scene, so it is created first and destroyed last.
    TempFolder folder;
    std::unique_ptr<GameActScene> scene;
};

std::string Lines(int count, const char* line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

TEST_F(StageDataTest, EnemyTypesTakeOnlyLinesThatFitTheTables) {
    struct Entry {
        int number;
        int hp;
        int picture;
    };
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        std::vector<Entry> filled;  // every other entry stays all zero
    };
    // Columns are number, hp, speed, turn rate, pattern, aimed and picture. Two kinds of bad line
    // differ: one that parses but holds an unusable value is skipped, so type 6 is still read
    // after five such lines, while one that does not parse, like "2;5", ends the reading and
    // leaves type 3 empty. 1e999 is too large for a double and reads as infinity, so it falls
    // under the first kind.
    const Case cases[] = {
        {"lines fill the entry of their number", "1,30,2.5,0.25,2,1,4\n2,5,1,0,1,0,0\n", {{1, 30, 4}, {2, 5, 0}}},
        {"a later line replaces an earlier one", "3,10,1,0,1,0,7\n3,20,1,0,1,0,8\n", {{3, 20, 8}}},
        {"type numbers outside 0..49 are skipped", "50,99,1,0,1,0,0\n-1,99,1,0,1,0,0\n49,7,1,0,1,0,0\n0,6,1,0,1,0,0\n",
         {{49, 7, 0}, {0, 6, 0}}},
        {"picture numbers outside 0..49 are skipped", "5,9,1,0,1,0,50\n6,9,1,0,1,0,-1\n7,9,1,0,1,0,49\n",
         {{7, 9, 49}}},
        {"reading stops at the first line that does not fit", "1,5,1,0,1,0,0\n2;5\n3,5,1,0,1,0,0\n", {{1, 5, 0}}},
        {"a speed or turn rate that is not a finite number skips its line",
         "1,5,nan,0,1,0,0\n2,5,1,inf,1,0,0\n3,5,-INF,0,1,0,0\n4,5,1,-nan,1,0,0\n5,5,1e999,0,1,0,0\n6,5,1,0,1,0,0\n",
         {{6, 5, 0}}},
        {"missing file", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the case before, so that the missing-file case really has none.
        std::remove(EnemyTypesPath);
        if (c.text != nullptr) folder.WriteFile(EnemyTypesPath, c.text);
        // No case lists type 12, so this value must be gone every time, even when there is no file
        // to read.
        scene->enemyTypes[12].hp = 1234;  // whatever was there before is cleared
        scene->LoadEnemyTypes();
        for (int number = 0; number < EnemyTypeCount; ++number) {
            const EnemyType& type = scene->enemyTypes[number];
            // Types the case does not list are expected to be zero. Picture 0 is also a valid
            // number, so it is hp that tells a filled entry from an empty one.
            int hp = 0, picture = 0;
            for (const Entry& entry : c.filled) {
                if (entry.number == number) hp = entry.hp, picture = entry.picture;
            }
            EXPECT_EQ(type.hp, hp) << "type " << number;
            EXPECT_EQ(type.picture, picture) << "type " << number;
        }
    }
}

TEST_F(StageDataTest, EnemyTypeKeepsEveryColumn) {
    // Every column has a different value, so two swapped columns would show. 1.5 and -0.125 are
    // exact in binary.
    folder.WriteFile(EnemyTypesPath, "4,25,1.5,-0.125,3,1,2\n");
    scene->LoadEnemyTypes();
    const EnemyType& type = scene->enemyTypes[4];
    EXPECT_EQ(type.hp, 25);
    EXPECT_DOUBLE_EQ(type.speed, 1.5);
    EXPECT_DOUBLE_EQ(type.turnRate, -0.125);
    EXPECT_EQ(type.pattern, 3);
    EXPECT_EQ(type.aimed, 1);
    EXPECT_EQ(type.picture, 2);
}

// Pictures a_1, a_2, b_1, b_2 are 1, 2, 3 and 4 pixels wide, so a pair's widths say which lines it came from.
TEST_F(StageDataTest, PicturePairsLoadFromLinesThatFitAndSkipTheRest) {
    folder.WriteFile("img/a_1.png", fixtures::SolidPng(1, 1, 0xFF0000FF));
    folder.WriteFile("img/a_2.png", fixtures::SolidPng(2, 1, 0xFF0000FF));
    folder.WriteFile("img/b_1.png", fixtures::SolidPng(3, 1, 0xFF0000FF));
    folder.WriteFile("img/b_2.png", fixtures::SolidPng(4, 1, 0xFF0000FF));
    struct Pair {
        int number;
        int firstWidth;
        int secondWidth;
    };
    struct Case {
        std::string name;
        std::string text;  // empty: no file
        std::vector<Pair> loaded;  // every other pair must hold no loaded picture
    };
    // No picture exists for the names made of x, so pair 1 stays empty in all three cases, and
    // pair 2 is the real evidence. The rest of an overlong line must be thrown away: if it were
    // read as a line of its own it would not fit, and reading would stop before "2,a".
    const std::vector<Case> cases = {
        {"a line loads both pictures", "3,a\n", {{3, 1, 2}}},
        {"a number listed twice takes the later line", "3,a\n3,b\n", {{3, 3, 4}}},
        {"numbers outside 0..49 are skipped", "50,a\n-1,a\n49,b\n0,a\n", {{49, 3, 4}, {0, 1, 2}}},
        {"the longest name that fits is read and the next line too", "1," + std::string(501, 'x') + "\n2,a\n",
         {{2, 1, 2}}},
        {"a name one longer than fits is skipped, not the next line", "1," + std::string(502, 'x') + "\n2,a\n",
         {{2, 1, 2}}},
        {"a far longer name is skipped", "1," + std::string(5000, 'x') + "\n2,a\n", {{2, 1, 2}}},
        {"reading stops at the first line that does not fit", "3,a\nbad\n4,b\n", {{3, 1, 2}}},
        {"missing file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(PicturesPath);
        if (!c.text.empty()) folder.WriteFile(PicturesPath, c.text);
        // The same scene loads again for each case, so pairs from earlier cases must be emptied:
        // pair 3 is filled by the first two cases and must hold nothing in the third.
        scene->LoadPictures();
        for (int number = 0; number < PicturePairCount; ++number) {
            // A pair the case does not list keeps -1, the width of no picture.
            int first = -1, second = -1;
            for (const Pair& pair : c.loaded) {
                if (pair.number == number) first = pair.firstWidth, second = pair.secondWidth;
            }
            EXPECT_EQ(WidthOf(scene->pictures[number].first), first) << "pair " << number;
            EXPECT_EQ(WidthOf(scene->pictures[number].second), second) << "pair " << number;
        }
    }
}

TEST_F(StageDataTest, MissingPicturesFileLeavesEveryPairWithoutPictures) {
    // Made-up handles, planted so that the load has something to overwrite; pair 5 would otherwise
    // be empty already.
    scene->pictures[5] = {77, 78};
    scene->LoadPictures();
    for (const PicturePair& pair : scene->pictures) {
        EXPECT_EQ(pair.first, NoPicture);
        EXPECT_EQ(pair.second, NoPicture);
    }
}

// A pair whose first picture is missing still holds its second, and a number listed twice loaded its pair
// twice: the scene must release every one of them. The kit hands out handles counting up, so every handle
// up to the last picture loaded is one the scene got, the first load of pair 1 included.
TEST_F(StageDataTest, DeletingTheSceneReleasesEveryPictureOfThePairs) {
    // The scene from SetUp was made in an empty folder. It goes first, and a new one is made once
    // the files exist, because construction loads the pairs.
    scene.reset();
    folder.WriteFile("img/x_2.png", fixtures::SolidPng(2, 1, 0xFF0000FF));
    folder.WriteFile("img/y_1.png", fixtures::SolidPng(3, 1, 0xFF0000FF));
    folder.WriteFile("img/y_2.png", fixtures::SolidPng(4, 1, 0xFF0000FF));
    folder.WriteFile(PicturesPath, "0,x\n1,y\n1,y\n");
    scene = std::make_unique<GameActScene>(1);
    // There is no x_1.png, so pair 0 is half loaded. These checks make sure the awkward state is
    // really there before the release is tested.
    ASSERT_EQ(WidthOf(scene->pictures[0].first), -1);
    ASSERT_EQ(WidthOf(scene->pictures[0].second), 2);
    ASSERT_EQ(WidthOf(scene->pictures[1].first), 3);
    ASSERT_EQ(WidthOf(scene->pictures[1].second), 4);
    // Kept now, since the field is gone after the reset. It comes from the second "1,y" line, so
    // the handles of the first load lie below it.
    const int lastLoaded = scene->pictures[1].second;

    scene.reset();

    for (int handle = 1; handle <= lastLoaded; ++handle) {
        EXPECT_EQ(GfxGetImageSize(handle, nullptr, nullptr), -1) << "handle " << handle << " is still loaded";
    }
}

TEST_F(StageDataTest, StageScriptReadsRowsUntilTheFirstMismatchAndAlwaysEndsWithTheMarker) {
    struct Case {
        std::string name;
        std::string text;
        int rows;
    };
    // A row needs all six numbers, and a line end after the last one is optional. With 4999 rows
    // the marker must still find room behind them, so longer files are cut there and the marker is
    // not pushed out.
    const std::vector<Case> cases = {
        {"empty file", "", 0},
        {"three rows", "0,3,1,100,0,0\n0,-10,2,32,0,0\n5,-1,1,0,0,0\n", 3},
        {"last line without a line end", "0,3,1,100,0,0\n7,3,1,100,0,0", 2},
        {"a line that does not fit ends the script", "0,3,1,100,0,0\n1,3;1\n2,3,1,100,0,0\n", 1},
        {"a half line is not a row", "0,3,1,100,0,0\n1,3,1", 1},
        {"4999 lines fill the table", Lines(4999, "1,1,1,1,1,1\n"), 4999},
        {"lines beyond 4999 are not read", Lines(6000, "1,1,1,1,1,1\n"), 4999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the markers of the case before; an old one could otherwise be taken for the end
        // that this load has to write.
        for (ScriptRow& row : scene->script) row = ScriptRow{};
        LoadScript(c.text);
        EXPECT_EQ(ScriptLength(), c.rows);
    }
}

TEST_F(StageDataTest, ScriptRowsKeepTheirColumnsInFileOrder) {
    // The second line also ties the constants to the numbers used in the files: -10 is the rock
    // type and 1000 in x or y asks for a random place.
    LoadScript("0,3,1,100,0,0\n50,-10,2,1000,1000,-45\n");
    const ScriptRow& second = scene->script[1];
    EXPECT_EQ(scene->script[0].type, 3);
    EXPECT_EQ(second.time, 50);
    EXPECT_EQ(second.type, ScriptRockType);
    EXPECT_EQ(second.side, 2);
    EXPECT_EQ(second.x, ScriptRandomPlace);
    EXPECT_EQ(second.y, ScriptRandomPlace);
    EXPECT_EQ(second.angle, -45);
}

TEST_F(StageDataTest, StartStageEmptiesTheFieldsAndPutsThePenguinsOnTheStartSpot) {
    // Only stage 2 has a file, so the single row found below must come from the number given to
    // StartStage.
    folder.WriteFile("data/stage2.txt", "10,3,1,100,0,0\n");
    // The slots take ownership of these units, and StartStage has to clear them wherever they sit,
    // at slot 0 as well as at slot 499.
    scene->rocks[0] = new Brock(32, -1);
    scene->enemies[499] = new Enemy();
    scene->effects[7] = new Effect(1, 2, SideLeft, -1);
    scene->rightBoss = new Boss(BossKindWhale, SideRight, BossPictures{});
    scene->leftBoss = new Boss(BossKindWhale, SideLeft, BossPictures{});
    scene->bossFight = true;
    scene->stageCleared = true;
    // Each field gets a value that differs from its expected one, so a reset that is left out
    // cannot pass unnoticed.
    scene->frameCounter = 900;
    scene->clearCounter = 70;
    scene->attackShowTimer = 4;
    scene->leftRockCooldown = scene->rightRockCooldown = 2;
    scene->scriptCursor = 12;
    scene->evolutionChoice = 2;
    scene->bossTimer = 333;
    scene->stageFrames[0] = 600;
    scene->player->x = 3;
    scene->player->leftY = 9;
    scene->player->invincibleTimer = 180;
    scene->player->gauge = 11;

    scene->StartStage(2);

    // ASSERT stops at the first slot still filled instead of reporting hundreds of them.
    for (int slot = 0; slot < UnitSlotCount; ++slot) {
        ASSERT_EQ(scene->rocks[slot], nullptr);
        ASSERT_EQ(scene->enemies[slot], nullptr);
        ASSERT_EQ(scene->effects[slot], nullptr);
    }
    EXPECT_EQ(scene->rightBoss, nullptr);
    EXPECT_EQ(scene->leftBoss, nullptr);
    EXPECT_FALSE(scene->bossFight);
    EXPECT_FALSE(scene->stageCleared);
    EXPECT_EQ(scene->frameCounter, 0);
    EXPECT_EQ(scene->clearCounter, 0);
    EXPECT_EQ(scene->attackShowTimer, 0);
    EXPECT_EQ(scene->leftRockCooldown + scene->rightRockCooldown, 0);
    EXPECT_EQ(scene->scriptCursor, 0);
    // Row 0 holds time 10 from data/stage2.txt and the marker follows directly, hence a length of
    // 1.
    EXPECT_EQ(scene->script[0].time, 10);
    EXPECT_EQ(ScriptLength(), 1);
    // Both penguins start at 176,500. The test had moved only the right one's x and the left one's
    // y, and all four coordinates are checked.
    EXPECT_DOUBLE_EQ(scene->player->x, 176.0);
    EXPECT_DOUBLE_EQ(scene->player->y, 500.0);
    EXPECT_EQ(scene->player->leftX, 176);
    EXPECT_EQ(scene->player->leftY, 500);
    EXPECT_EQ(scene->player->invincibleTimer, 30);
    // What a stage start leaves alone.
    EXPECT_EQ(scene->evolutionChoice, 2);
    // These were set to unusual values above as well, so finding them unchanged shows that
    // StartStage does not touch them.
    EXPECT_EQ(scene->bossTimer, 333);
    EXPECT_EQ(scene->stageFrames[0], 600);
    EXPECT_EQ(scene->player->gauge, 11);
}

TEST_F(StageDataTest, StageWithoutAFileHasAnEmptyScript) {
    folder.WriteFile("data/stage1.txt", "0,3,1,100,0,0\n");
    scene->StartStage(1);
    // Makes sure a row was loaded, so that the empty script after the removal is a real change.
    ASSERT_EQ(ScriptLength(), 1);
    std::remove("data/stage1.txt");
    // Starting the same stage again must not keep the row read the first time.
    scene->StartStage(1);
    EXPECT_EQ(ScriptLength(), 0);
    // Stage 7 never had a file, and its script is just as empty.
    scene->StartStage(7);
    EXPECT_EQ(ScriptLength(), 0);
}

}  // namespace
