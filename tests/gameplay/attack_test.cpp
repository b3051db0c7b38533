/*
 * Tests attacks, evolution and contact with enemies and bosses by calling single phases of a
 * GameActScene instead of playing through a stage. Each test places penguins, enemies or bosses by
 * hand, sets the keys or pad, runs one phase and then compares hit points, gauge, effects and
 * sounds. Keys, pad state and bindings are shared globals, so they are cleared or released around
 * each use. Sounds are judged by what levels::Heard returns, and calls that ignore its result
 * discard earlier sounds before the action under test.
 */
#include <climits>
#include <string>
#include <vector>

#include "tests/gameplay/play_fixture.h"
#include "tests/gameplay/sound_levels.h"
#include "tests/support/png_files.h"

namespace {

namespace levels = sound_levels;

// Provides a scene with an empty script, so that nothing appears except what a test puts there,
// and helpers to add an enemy and to strike once.
class AttackTest : public PlayFixture {
protected:
    // The sound files have to be written before MakeScene, because the scene loads its sounds
    // while it is being built.
    void SetUp() override {
        PlayFixture::SetUp();
        levels::WriteSounds(folder);
        MakeScene("");
        // Makes the penguins vulnerable from the start, so that a contact can cost a life.
        penguins().invincibleTimer = 0;
        // Discards what was heard while the scene was set up, such as the start of its music.
        levels::Heard();
    }

    // Puts an enemy into a slot and hands its ownership to the scene. The pointer returned is for
    // looking at the enemy only, and it dangles once the enemy is killed or its slot is filled
    // again.
    Enemy* PutEnemy(int slot, int side, double x, double y, int hp) {
        Enemy* enemy = new Enemy();
        enemy->side = side;
        enemy->x = x;
        enemy->y = y;
        enemy->hp = hp;
        enemy->target = scene->player;
        // Frees an enemy already in the slot, which would leak if the pointer were simply
        // overwritten.
        DeleteAndClear(scene->enemies[slot]);
        scene->enemies[slot] = enemy;
        return enemy;
    }

    // One attack with Z held and the cooldown run out.
    void Attack() {
        // The cooldown is reset before the phase and Z is released after it, so calls in a row
        // each give one attack with no frames in between.
        KeyNow['Z'] = KeyDownBit;
        penguins().attackCooldown = 0;
        scene->AttackPhase();
        KeyNow['Z'] = 0;
    }
};

// Holding the button repeats the attack with a period of the reload plus one. The attack in frame
// 0 sets the cooldown to 15, frames 1 to 15 count it down to 0, and frame 16 attacks again. With 5
// left at the start, frames 0 to 4 count down and frame 5 attacks.
TEST_F(AttackTest, HeldAttackStartsEveryReloadPlusOneFrames) {
    const struct {
        const char* name;
        int key;
        int padBit;
        int startCooldown;
        std::vector<int> attackFrames;
    } cases[] = {
        {"Z held from the first frame", 'Z', 0, 0, {0, 16, 32}},
        {"pad attack held", 0, 0x40, 0, {0, 16, 32}},
        {"held with 5 frames of cooldown left", 'Z', 0, 5, {5, 21, 37}},
        {"nothing held: no attack, the cooldown runs out", 0, 0, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        PadBindings[ActionAttack] = 0x40;
        penguins().attackCooldown = c.startCooldown;
        std::vector<int> attacks;
        for (int frame = 0; frame < 40; ++frame) {
            ClearInput();
            PadBindings[ActionAttack] = 0x40;
            // The previous state is set as well, so the key counts as held and not as newly
            // pressed, even in the first frame.
            if (c.key != 0) KeyNow[c.key] = KeyPrev[c.key] = KeyDownBit;
            PadNow = PadPrev = c.padBit;
            penguins().invincibleTimer = 10;
            scene->update(nullptr);
            // The cooldown stands at its full value only in the frame that attacked, because later
            // frames have already counted it down. The starting values 0 and 5 cannot be mistaken
            // for it.
            if (penguins().attackCooldown == penguins().attackReload) attacks.push_back(frame);
        }
        EXPECT_EQ(attacks, c.attackFrames);
        // With no attack to set it again, the cooldown must stop at 0 and not run on into negative
        // numbers.
        if (c.attackFrames.empty()) { EXPECT_EQ(penguins().attackCooldown, 0); }
    }
}

// The rectangle is centred on a penguin 32 pixels wide and ends at the penguin's top. At (176,
// 500) with a reach of 96 x 128, the left edge is 176 + 16 - 48 = 144 and the upper edge is 500 -
// 128 = 372. For a width of 97 the half is 48, so x 100 gives 68.
TEST_F(AttackTest, RectangleStandsCentredOnTopOfEachPenguin) {
    const struct {
        const char* name;
        int width, height;
        double rx, ry;
        int lx, ly;
        int rightX, rightY, leftX, leftY;
    } cases[] = {
        {"start reach on the start spot", 96, 128, 176, 500, 176, 500, 144, 372, 144, 372},
        {"odd width: half is rounded down", 97, 128, 100, 300, 252, 300, 68, 172, 220, 172},
        {"near the top the rectangle reaches above the field", 96, 128, 0, 50, 352, 50, -32, -78, 320, -78},
        {"narrow and short", 20, 40, 10, 567, 342, 10, 16, 527, 348, -30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        penguins().attackWidth = c.width;
        penguins().attackHeight = c.height;
        PlacePenguins(c.rx, c.ry, c.lx, c.ly);
        Attack();
        EXPECT_EQ(scene->rightAttackX, c.rightX);
        EXPECT_EQ(scene->rightAttackY, c.rightY);
        EXPECT_EQ(scene->leftAttackX, c.leftX);
        EXPECT_EQ(scene->leftAttackY, c.leftY);
        EXPECT_EQ(scene->attackRectWidth, c.width);
        EXPECT_EQ(scene->attackRectHeight, c.height);
        // The attack picture is shown for 10 frames and the cooldown starts at 15, whatever the
        // reach.
        EXPECT_EQ(scene->attackShowTimer, 10);
        EXPECT_EQ(penguins().attackCooldown, 15);
    }
}

// Edges that merely touch do not count as a hit. An enemy is 32 pixels wide, so at x 112 it ends
// at 144, exactly where the right rectangle begins, and is missed, while at x 113 it overlaps by
// one pixel and is hit.
TEST_F(AttackTest, AnEnemyIsHitOnlyInsideTheRectangleOfItsOwnField) {
    // Right rectangle x 144..240, y 372..500; left rectangle x -32..64, y 72..200.
    const struct {
        const char* name;
        int side;
        double x, y;
        bool hit;
    } cases[] = {
        {"inside", SideRight, 170, 400, true},
        {"touching the left edge from outside", SideRight, 112, 400, false},
        {"one pixel over the left edge", SideRight, 113, 400, true},
        {"touching the right edge from outside", SideRight, 240, 400, false},
        {"half a pixel over the right edge", SideRight, 239.5, 400, true},
        {"touching the top edge from above", SideRight, 170, 340, false},
        {"one pixel over the top edge", SideRight, 170, 341, true},
        {"touching the bottom edge from below", SideRight, 170, 500, false},
        {"left field: judged by the left rectangle", SideLeft, 10, 100, true},
        {"left field at the right rectangle's place", SideLeft, 170, 400, false},
        {"right field at the left rectangle's place", SideRight, 10, 100, false},
        {"any other side counts as the left field", 3, 10, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        // The penguins stand far apart so that the two rectangles do not overlap; an enemy judged
        // by the wrong field's rectangle then gives the opposite result.
        PlacePenguins(176, 500, 0, 200);
        // With 25 hit points the enemy survives the starting power of 10, so it can still be
        // inspected at 15.
        PutEnemy(4, c.side, c.x, c.y, 25);
        levels::Heard();
        Attack();
        ASSERT_NE(scene->enemies[4], nullptr);
        EXPECT_EQ(scene->enemies[4]->hp, c.hit ? 15 : 25);
        EXPECT_EQ(levels::Plays(levels::Heard(), levels::Hit), c.hit ? 1 : 0);
        ASSERT_EQ(CountEffects(), c.hit ? 1 : 0);
        if (c.hit) {
            ASSERT_NE(scene->effects[0], nullptr);
            const Effect& effect = *scene->effects[0];
            // The effect takes the enemy's position cut to whole pixels: 239.5 becomes 239.
            EXPECT_EQ(effect.x, static_cast<int>(c.x));
            EXPECT_EQ(effect.y, static_cast<int>(c.y));
            // The side is copied as it is, so an enemy with side 3 leaves an effect with side 3.
            EXPECT_EQ(effect.side, c.side);
            EXPECT_EQ(effect.picture1, scene->attackEffectImage);
        }
    }
}

// The hit points go 25, 15, 5, -5, so the third attack kills. No frame passes between the attacks,
// so the effects add up to 3, and the single kill adds 1 to the gauge.
TEST_F(AttackTest, AnEnemyOfTwentyFiveTakesThreeAttacksEachWithEffectAndSound) {
    PutEnemy(0, SideRight, 176, 400, 25);
    for (int attack = 1; attack <= 3; ++attack) {
        SCOPED_TRACE(attack);
        Attack();
        EXPECT_EQ(CountEffects(), attack);
        EXPECT_EQ(levels::Plays(levels::Heard(), levels::Hit), 1);
        EXPECT_EQ(scene->enemies[0] == nullptr, attack == 3);
    }
    EXPECT_EQ(penguins().gauge, 1);
}

// Extreme powers and reaches come only from an edited evolution.txt or enemy.txt: hit points stop at int's
// ends instead of wrapping (a negative power heals), and the rectangle is still drawn without overflow.
TEST_F(AttackTest, ExtremePowersAndReachesSaturate) {
    // In the first row 10 minus the lowest int would pass the upper end and stops at INT_MAX. In
    // the second, INT_MIN + 5 - 10 would pass the lower end and stops at INT_MIN. A negative reach
    // covers nothing, so both units keep 25, and the largest reach hits as usual and leaves 15.
    const struct {
        const char* name;
        int power, height, width;
        int enemyHp, bossHp;
        bool enemyKilled;
        int enemyAfter, bossAfter;
    } cases[] = {
        {"the most negative power heals to the largest hp", INT_MIN, 128, 96, 10, 10, false, INT_MAX, INT_MAX},
        {"a hit on the lowest hp stays there and kills", 10, 128, 96, INT_MIN + 5, INT_MIN + 5, true, 0, INT_MIN},
        {"the most negative height and width", 10, INT_MIN, INT_MIN, 25, 25, false, 25, 25},
        {"the largest height and width", 10, INT_MAX, INT_MAX, 25, 25, false, 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        PlacePenguins(176, 500, 176, 500);
        penguins().attackPower = c.power;
        penguins().attackHeight = c.height;
        penguins().attackWidth = c.width;
        PutEnemy(0, SideRight, 176, 400, c.enemyHp);
        // The left boss has 1 hit point, so in the first row the hit points of the two bosses
        // together exceed the largest int.
        PutBosses(*scene, 128, 400, c.bossHp, 128, -200, 1);
        scene->bossFight = true;
        Attack();
        ASSERT_EQ(scene->enemies[0] == nullptr, c.enemyKilled);
        if (!c.enemyKilled) {
            EXPECT_EQ(scene->enemies[0]->hp, c.enemyAfter);
        }
        EXPECT_EQ(scene->rightBoss->hp, c.bossAfter);
        scene->DrawAttackPicture();
    }
}

// The sound belongs to the attack and not to the units struck, so four enemies hit at once still
// give a single play.
TEST_F(AttackTest, TheHitSoundPlaysOnceHoweverManyUnitsAreHit) {
    const struct {
        const char* name;
        int enemies;  // in reach, spread over both fields
        bool boss;
        int plays;
    } cases[] = {
        {"nothing in reach", 0, false, 0},
        {"one enemy", 1, false, 1},
        {"four enemies in both fields", 4, false, 1},
        {"a boss alone", 0, true, 1},
        {"enemies and both bosses", 3, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        PlacePenguins(176, 200, 176, 200);
        // Even slots go to the right field and odd ones to the left. With 50 hit points the
        // enemies outlive the attack, so no kill adds anything to the result.
        for (int i = 0; i < c.enemies; ++i) PutEnemy(i, i % 2 == 0 ? SideRight : SideLeft, 170 + i, 100, 50);
        if (c.boss) PutBosses(*scene, 128, 50, 200, 128, 50, 200);
        levels::Heard();
        Attack();
        EXPECT_EQ(levels::Plays(levels::Heard(), levels::Hit), c.plays);
    }
}

// The gauge is full at 20 and stays there. Its sound marks the step from 19 to 20: of two kills
// from 19 the first plays it and the second finds the gauge full. During a boss fight kills do not
// count at all.
TEST_F(AttackTest, KillsFillTheGaugeOutsideBossFightsAndItsSoundPlaysOnceWhenItFills) {
    const struct {
        const char* name;
        int gaugeBefore;
        int kills;
        bool bossFight;
        int gaugeAfter;
        int gaugeSounds;
    } cases[] = {
        {"a kill below full", 3, 1, false, 4, 0},
        {"the kill from 19 to 20", 19, 1, false, 20, 1},
        {"a kill with the gauge full", 20, 1, false, 20, 0},
        {"two kills from 19: the second finds it full", 19, 2, false, 20, 1},
        {"kills during a boss fight", 19, 2, true, 19, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        PlacePenguins(176, 500, 176, 500);
        penguins().gauge = c.gaugeBefore;
        // Bosses far out of reach keep the fight going.
        if (c.bossFight) PutBosses(*scene, 128, -300, 200, 128, -300, 200);
        // With 10 hit points each enemy dies from one attack, and all stand inside the right
        // rectangle, so the number of enemies equals the number of kills.
        for (int i = 0; i < c.kills; ++i) PutEnemy(10 + i, SideRight, 170, 400 + i, 10);
        levels::Heard();
        Attack();
        EXPECT_EQ(CountEnemies(), 0);
        EXPECT_EQ(penguins().gauge, c.gaugeAfter);
        EXPECT_EQ(levels::Plays(levels::Heard(), levels::GaugeFull), c.gaugeSounds);
    }
}

// The stage ends on the sum of both bosses' hit points, not on each boss alone. A beaten boss can
// still be struck, and its negative points count: -30 falls to -40, which cancels a partner at 40
// and clears the stage but leaves a sum of 10 with a partner at 50.
TEST_F(AttackTest, BossesTakeHitsAndTheAttackThatBringsTheirSumToZeroClearsTheStage) {
    // Both rectangles cover x 144..240, y 72..200; a boss at y 50 is in reach, one at y -200 is not.
    constexpr double InReach = 50;
    constexpr double OutOfReach = -200;
    const struct {
        const char* name;
        bool fight;
        int rightHp, leftHp;
        double rightY, leftY;
        int rightAfter, leftAfter;
        bool cleared;
    } cases[] = {
        {"both hit, sum from 20 to 0", true, 10, 10, InReach, InReach, 0, 0, true},
        {"-30 and 50: the beaten boss takes the hit, the sum stays above 0", true, -30, 50, InReach, OutOfReach, -40,
         50, false},
        {"-30 and 40: hitting the beaten boss brings the sum to 0", true, -30, 40, InReach, OutOfReach, -40, 40, true},
        {"the left boss alone in reach", true, 100, 5, OutOfReach, InReach, 100, -5, false},
        {"no boss in reach", true, 5, 5, OutOfReach, OutOfReach, 5, 5, false},
        {"no fight: the bosses are not struck", false, 5, 5, InReach, InReach, 5, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        PlacePenguins(176, 200, 176, 200);
        PutBosses(*scene, 128, c.rightY, c.rightHp, 128, c.leftY, c.leftHp);
        // Set after PutBosses, so that the row decides whether a fight is on, even with both
        // bosses present.
        scene->bossFight = c.fight;
        // The counter and the timer below get values other than 0, so that their reset by a
        // cleared stage can be told apart from never having been set.
        scene->clearCounter = 99;
        penguins().invincibleTimer = 50;
        levels::Heard();
        Attack();
        // The sounds are taken once and kept, because both the defeat sound and the music are
        // looked up in the same result.
        const int heard = levels::Heard();
        Boss& right = *scene->rightBoss;
        Boss& left = *scene->leftBoss;
        EXPECT_EQ(right.hp, c.rightAfter);
        EXPECT_EQ(left.hp, c.leftAfter);
        EXPECT_EQ(scene->stageCleared, c.cleared);
        EXPECT_EQ(levels::Plays(heard, levels::Defeat), c.cleared ? 1 : 0);
        if (c.cleared) {
            // Clearing the stage makes both bosses flash for 60 frames, including one that this
            // attack did not reach. Otherwise a boss flashes for 20 frames, and only if it was
            // struck.
            EXPECT_EQ(right.flashTimer, 60);
            EXPECT_EQ(left.flashTimer, 60);
            EXPECT_FALSE(scene->bossFight);
            EXPECT_EQ(scene->clearCounter, 0);
            EXPECT_EQ(penguins().invincibleTimer, 0);
            EXPECT_EQ(levels::Plays(heard, levels::Music), 0) << "the stage music stops";
        } else {
            EXPECT_EQ(right.flashTimer, right.hp != c.rightHp ? 20 : 0);
            EXPECT_EQ(left.flashTimer, left.hp != c.leftHp ? 20 : 0);
            EXPECT_EQ(scene->bossFight, c.fight);
            EXPECT_EQ(penguins().invincibleTimer, 50);
            EXPECT_EQ(levels::Plays(heard, levels::Music), 1);
        }
    }
}

// Evolving appends the chosen option, counted from 1, to the form number: form 2 with option 1
// becomes 2 * 10 + 1 + 1 = 22. Forms with two digits are final, and an option the form does not
// have changes nothing.
TEST_F(AttackTest, EvolutionNeedsAFullGaugeAndFollowsTheFormTree) {
    for (int k = 1; k <= 10; ++k) {
        // Gives the penguin pictures loadable files, so that the image handle can show which form
        // is on display.
        folder.WriteFile("img/penguin" + std::to_string(k) + ".png", fixtures::SolidPng(1, 1, 0xFFFFFFFF));
    }
    // Row r: power 100 + r, reach (10 + r) x (20 + r), speed 1 + r.
    std::string table;
    for (int row = 0; row < 10; ++row) {
        table += std::to_string(100 + row) + "," + std::to_string(10 + row) + "," + std::to_string(20 + row) + "," +
                 std::to_string(1 + row) + "\n";
    }
    // The table has to be in place before the scenes below are made and updated. Its values differ
    // from row to row, so a stat read from the wrong row is noticed: form 22 uses row 7 and must
    // get power 107, width 17 and speed 8.
    folder.WriteFile("data/evolution.txt", table);

    // The key and the pad behave differently: C must be newly pressed in this frame, while the pad
    // button works even when it was already down.
    enum Input { CPressed, CHeldFromBefore, PadEvolveHeld, NoInput };
    const struct {
        const char* name;
        int form;
        int gauge;
        int choice;
        Input input;
        int formAfter;  // the form unchanged: nothing happened
        int pictureRow;
    } cases[] = {
        {"form 0, option 2: form 3 in penguin4", 0, 20, 2, CPressed, 3, 3},
        {"form 0, option 0: form 1 in penguin2", 0, 20, 0, CPressed, 1, 1},
        {"form 2, option 1: form 22 in penguin8", 2, 20, 1, CPressed, 22, 7},
        {"form 3, option 0: form 31 in penguin9", 3, 20, 0, CPressed, 31, 8},
        {"pad evolve held down from before", 1, 20, 1, PadEvolveHeld, 12, 5},
        {"gauge one short", 0, 19, 1, CPressed, 0, 0},
        {"C held from the frame before", 0, 20, 1, CHeldFromBefore, 0, 0},
        {"no input", 0, 20, 1, NoInput, 0, 0},
        {"a final form stays as it is", 12, 20, 0, CPressed, 12, 5},
        {"an option the form does not offer", 1, 20, 2, CPressed, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        penguins().update();
        ClearInput();
        PadBindings[ActionEvolve] = 0x80;
        // The form and its picture are set by hand, without the stats that go with them. This is
        // why the power is remembered just before the phase and compared with that when nothing
        // evolves.
        penguins().form = c.form;
        penguins().image = scene->penguinImages[FormRow(c.form)];
        penguins().gauge = c.gauge;
        scene->evolutionChoice = c.choice;
        if (c.input == CPressed) KeyNow['C'] = KeyDownBit;
        if (c.input == CHeldFromBefore) KeyNow['C'] = KeyPrev['C'] = KeyDownBit;
        if (c.input == PadEvolveHeld) PadNow = PadPrev = 0x80;
        const int powerBefore = penguins().attackPower;

        scene->EvolutionPhase();

        // A successful evolution changes the form, so the comparison tells whether the gauge and
        // the choice must have gone back to 0 or stayed as they were.
        const bool evolved = c.formAfter != c.form;
        EXPECT_EQ(penguins().form, c.formAfter);
        EXPECT_EQ(penguins().image, scene->penguinImages[c.pictureRow]);
        EXPECT_EQ(penguins().gauge, evolved ? 0 : c.gauge);
        EXPECT_EQ(scene->evolutionChoice, evolved ? 0 : c.choice);
        EXPECT_EQ(penguins().attackPower, evolved ? 100 + c.pictureRow : powerBefore);
        if (evolved) {
            EXPECT_EQ(penguins().attackWidth, 10 + c.pictureRow);
            EXPECT_EQ(penguins().speed, 1.0 + c.pictureRow);
        }
    }
}

// Form 0 offers three options and the others two, so a step right from 1 gives 2 in form 0 but
// wraps to 0 in form 2. Here a press is required on both devices: holding the key or the pad
// button does not move the choice again.
TEST_F(AttackTest, OptionKeysWrapWithinTheOptionsOfTheForm) {
    enum Keys { APressed, SPressed, AHeldFromBefore, PadLeftPressed, PadRightPressed, PadRightHeldFromBefore };
    const struct {
        const char* name;
        int form;
        int start;
        Keys keys;
        int expected;
    } cases[] = {
        {"form 0: left from 0 wraps to 2", 0, 0, APressed, 2},
        {"form 0: right from 1 gives 2", 0, 1, SPressed, 2},
        {"form 0: right from 2 wraps to 0", 0, 2, SPressed, 0},
        {"form 2: right from 1 wraps to 0", 2, 1, SPressed, 0},
        {"form 2: left from 0 wraps to 1", 2, 0, APressed, 1},
        {"a final form still has two choices", 12, 0, SPressed, 1},
        {"A held from before does nothing", 0, 1, AHeldFromBefore, 1},
        {"pad select left", 0, 0, PadLeftPressed, 2},
        {"pad select right", 3, 0, PadRightPressed, 1},
        {"pad select right held from before", 3, 0, PadRightHeldFromBefore, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One scene serves all the cases, so input, form and choice are set anew each time.
        ClearInput();
        PadBindings[ActionSelectLeft] = 0x100;
        PadBindings[ActionSelectRight] = 0x200;
        penguins().form = c.form;
        scene->evolutionChoice = c.start;
        switch (c.keys) {
            case APressed: KeyNow['A'] = KeyDownBit; break;
            case SPressed: KeyNow['S'] = KeyDownBit; break;
            case AHeldFromBefore: KeyNow['A'] = KeyPrev['A'] = KeyDownBit; break;
            case PadLeftPressed: PadNow = 0x100; break;
            case PadRightPressed: PadNow = 0x200; break;
            case PadRightHeldFromBefore: PadNow = PadPrev = 0x200; break;
        }
        scene->UpdateEvolutionChoice();
        EXPECT_EQ(scene->evolutionChoice, c.expected);
    }
}

// A touch needs a real overlap: the right penguin covers x 100 to 132, so an enemy at 132 misses
// it and one at 131.5 does not. Each enemy is tested against the penguin of its own field.
TEST_F(AttackTest, TouchingAnEnemyCostsALifeOnlyWhenNotInvincible) {
    // The right penguin at (100, 100), the left one at (300, 300).
    const struct {
        const char* name;
        int invincible;
        int side;
        double x, y;
        bool touches;
    } cases[] = {
        {"overlapping the right penguin", 0, SideRight, 120, 120, true},
        {"touching its right edge from outside", 0, SideRight, 132, 100, false},
        {"touching its bottom edge from outside", 0, SideRight, 100, 132, false},
        {"overlapping by a fraction", 0, SideRight, 131.5, 131.5, true},
        {"a left-field enemy on the left penguin", 0, SideLeft, 290, 310, true},
        {"a left-field enemy where the right penguin stands", 0, SideLeft, 100, 100, false},
        {"overlapping while invincible", 1, SideRight, 100, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        PlacePenguins(100, 100, 300, 300);
        penguins().invincibleTimer = c.invincible;
        PutEnemy(9, c.side, c.x, c.y, 10);
        scene->CheckEnemyContact();
        EXPECT_EQ(penguins().hp, c.touches ? 2 : 3);
        // The enemy that touched is removed together with the life. While the penguins are
        // invincible it stays.
        EXPECT_EQ(scene->enemies[9] == nullptr, c.touches);
        if (c.touches) {
            // A miss sends both penguins back to the start spot and makes them invincible for 180
            // frames.
            EXPECT_EQ(penguins().x, 176.0);
            EXPECT_EQ(penguins().leftY, 500);
            EXPECT_EQ(penguins().invincibleTimer, 180);
        }
    }
}

// Slots are scanned in rising order, and a miss in the middle of the scan moves the penguins at
// once. The later slots are then tested against the start spot, and the invincibility just granted
// does not protect them within the same scan. An enemy waiting there in slot 7 costs a second
// life, while one in slot 0 was tested before the move.
TEST_F(AttackTest, AfterAContactMissTheScanGoesOnFromTheStartSpot) {
    const struct {
        const char* name;
        int touchingSlot;
        int waitingSlot;  // an enemy on the start spot
        int livesLost;
    } cases[] = {
        {"the one on the start spot in a later slot costs another life", 0, 7, 2},
        {"the one on the start spot in an earlier slot was passed already", 7, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        penguins().invincibleTimer = 0;
        PlacePenguins(100, 100, 100, 100);
        PutEnemy(c.touchingSlot, SideRight, 100, 100, 10);
        // The waiting enemy is in the left field and the touching one in the right, which shows
        // that a miss on one side moves the penguin on the other side too.
        PutEnemy(c.waitingSlot, SideLeft, 176, 500, 10);
        scene->CheckEnemyContact();
        EXPECT_EQ(penguins().hp, 3 - c.livesLost);
        EXPECT_EQ(CountEnemies(), 2 - c.livesLost);
    }
}

// The right boss is tested first, and its miss moves the penguins before the left one is tested.
// The left boss at (150, 480) is clear of the left penguin at (240, 300) but covers the start
// spot, so it takes a second life. At x 0 the right boss ends at 128, where the right penguin
// begins, and such a touch costs nothing.
TEST_F(AttackTest, TouchingABossCostsALifeAndLeavesTheBossUnharmed) {
    const struct {
        const char* name;
        int invincible;
        double rightBossX, rightBossY;
        double leftBossX, leftBossY;
        int livesLost;
    } cases[] = {
        {"the right boss over the right penguin", 0, 50, 60, 300, 0, 1},
        {"the right boss's edge touching from the left", 0, 0, 60, 300, 0, 0},
        {"the left boss over the left penguin", 0, 300, 0, 220, 260, 1},
        {"the left boss waits on the start spot: tested after the right one's miss", 0, 50, 60, 150, 480, 2},
        {"invincible", 5, 50, 60, 220, 260, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene("");
        // The right penguin at (128, 100), the left one at (240, 300).
        PlacePenguins(128, 100, 240, 300);
        PutBosses(*scene, c.rightBossX, c.rightBossY, 200, c.leftBossX, c.leftBossY, 200);
        // Set after the scene is made, because a new scene brings its own invincibility timer.
        penguins().invincibleTimer = c.invincible;
        scene->CheckBossContact();
        EXPECT_EQ(penguins().hp, 3 - c.livesLost);
        // Unlike an ordinary enemy, which disappears on contact, a boss stays and keeps all its
        // hit points.
        EXPECT_EQ(scene->rightBoss->hp, 200);
        EXPECT_EQ(scene->leftBoss->hp, 200);
    }
}

}  // namespace
