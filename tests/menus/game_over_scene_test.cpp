/*
 * Steps the game over scene through staged input and checks when it gives way to a title, what it
 * plays and what it draws. Frame fills the global key and pad snapshot that update reads, so it
 * has to come before the update it is meant for. update returns the scene itself or a new title,
 * which the test must delete. Loading waits for the first update, so the sound and picture tests
 * look both before and after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "menus/game_over_scene.h"
#include "menus/title_scene.h"
#include "scene_services/settings_files.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/mix_peak.h"
#include "tests/support/png_files.h"
#include "tests/support/wav_files.h"

namespace {

class GameOverSceneTest : public MenuFixture {};

TEST_F(GameOverSceneTest, ANewConfirmEscapeOrThePadsBackLeadsToTheTitle) {
    struct Case {
        const char* name;
        std::vector<int> pressed;
        std::vector<int> held;
        int padNow, padPrev;  // attack bound to 16
        bool leaves;
    };
    const Case cases[] = {
        {"Return in the first update", {VK_RETURN}, {}, 0, 0, true},
        {"Z", {'Z'}, {}, 0, 0, true},
        {"pad attack", {}, {}, 16, 0, true},
        {"confirm held since the game was lost", {}, {'Z', VK_RETURN}, 16, 16, false},
        {"Escape", {VK_ESCAPE}, {}, 0, 0, true},
        {"pad Back", {}, {}, GiveUpPadBit, 0, true},
        {"Escape and Back held since the game was lost", {}, {VK_ESCAPE}, GiveUpPadBit, GiveUpPadBit, false},
        {"other keys", {'X', VK_DOWN}, {}, 1, 0, false},
    };
    PadBindings[ActionAttack] = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOverScene gameOver;
        Frame(c.pressed, c.held, c.padNow, c.padPrev);
        Scenes* next = gameOver.update(nullptr);
        EXPECT_TRUE(gameOver.loaded);
        if (c.leaves) {
            EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
            // The scene is on the stack and update returns it when nothing happens, so only a
            // different pointer may be deleted.
            if (next != &gameOver) delete next;
        } else {
            EXPECT_EQ(next, &gameOver);
        }
    }
}

TEST_F(GameOverSceneTest, AHeldConfirmCountsOnceReleasedAndPressedAgain) {
    GameOverScene gameOver;
    // Z is down in both the current and the previous state here, so it is no new press; the empty
    // frame that follows is what lets the third one count.
    Frame({}, {'Z'});
    EXPECT_EQ(gameOver.update(nullptr), &gameOver);
    Frame({});
    EXPECT_EQ(gameOver.update(nullptr), &gameOver);
    Frame({'Z'});
    Scenes* next = gameOver.update(nullptr);
    EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
    delete next;
}

// The miss sound starts on the first update at the effect volume, and keeps playing after the scene is gone.
TEST_F(GameOverSceneTest, MissSoundPlaysOnceAtTheEffectVolume) {
    struct Case {
        const char* name;
        const char* volumes;
        bool audible;
    };
    // The second number is the effect volume. The other one is set to the opposite extreme, so a
    // sound following the wrong number would fail both cases.
    const Case cases[] = {
        {"effect 100", "0,100", true},
        {"effect 0 is silent", "100,0", false},
    };
    folder.WriteFile("sound/miss.mp3", fixtures::MakeWav(4800));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile(UserFile(SoundVolumeName), c.volumes);
        auto* gameOver = new GameOverScene();
        EXPECT_EQ(fixtures::PullPeak(480), 0);  // nothing loaded or playing before the first update
        Frame({});
        gameOver->update(nullptr);
        // The handle is copied out because the scene is deleted before the handle is checked
        // again.
        const int sound = gameOver->sound;
        ASSERT_GE(SndGetLength(sound), 4800);
        delete gameOver;
        // Its handle is let go with the scene, so the kit frees it once it has played: a game over each game
        // leaves no sound behind.
        EXPECT_EQ(SndGetLength(sound), -1);
        EXPECT_EQ(fixtures::PullPeak(480) > 0, c.audible);
        // Plays out the rest of the 4800 written above, so that the next case's check for silence
        // does not hear this one's tail.
        fixtures::PullPeak(4800);
    }
}

TEST_F(GameOverSceneTest, DrawsWhiteWithThePictureOnceLoaded) {
    folder.WriteFile("img/gameover.png", fixtures::SolidPng(10, 10, 0xFF0000FF));
    const int white = GfxColor(255, 255, 255);
    const int red = GfxColor(255, 0, 0);
    GameOverScene gameOver;
    // Blue is neither expected colour, so white pixels prove that draw painted the background
    // itself.
    ClearScreen(GfxColor(0, 0, 255));
    gameOver.draw();
    EXPECT_EQ(GfxGetPixel(5, 5), white);
    EXPECT_EQ(GfxGetPixel(500, 400), white);
    Frame({});
    gameOver.update(nullptr);
    gameOver.draw();
    EXPECT_EQ(GfxGetPixel(5, 5), red);
    EXPECT_EQ(GfxGetPixel(500, 400), white);
}

}  // namespace
