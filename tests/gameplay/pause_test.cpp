/*
 * Runs the action scene inside its host and checks what a pause freezes, what ends it and where
 * giving up leads. Frame feeds one input snapshot to the host's update and draws if the host stays
 * the current scene; the host passes play on to the scene it owns, or holds it while paused. Tests
 * then compare play values, screen pixels, random numbers or mixed sound from before and after.
 * The fixture's own scene stays empty here, so its helpers that reach through it must not be used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/practice_scene.h"
#include "menus/title_scene.h"
#include "scene_services/scene_makers.h"
#include "scene_services/input.h"
#include "tests/gameplay/play_fixture.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/text_draws.h"
#include "tests/support/wav_files.h"

namespace {

// The action scene hosted as in a game, with both queen fish in a fight and a rock on each field.
class PauseTest : public PlayFixture {
protected:
    // The host and the game it owns must go while the kit is still running; the base class shuts
    // the kit down.
    void TearDown() override {
        host.reset();
        PlayFixture::TearDown();
    }

    // The stage script is empty, so the units put here are not joined by scripted ones. Calling it
    // again frees the earlier host and its game, and pointers into that game are then invalid.
    void StartGame() {
        folder.WriteFile("data/stage1.txt", "");
        game = new GameActScene(1);
        host = std::make_unique<GameScene>(game);
        PutBosses(*game, 100, 100, 50, 100, 100, 50);
        game->SpawnRock(0, SideLeft);
        game->SpawnRock(0, SideRight);
    }

    // When update returns another scene, the host is not drawn and the caller has to delete the
    // returned scene.
    Scenes* Frame(std::initializer_list<int> keys = {}, int pad = 0) {
        NextSnapshot(keys, pad);
        Scenes* next = host->update(nullptr);
        if (next == host.get()) host->draw();
        return next;
    }

    // Everything that moves or counts in play.
    std::vector<double> PlayState() const {
        // Both bosses must exist, as they are read without a check. The frame counter and the boss
        // timer must stay first and second, because the pause test reads them by index.
        const Player& player = *game->player;
        std::vector<double> state = {double(game->frameCounter), double(game->bossTimer), player.x, player.y,
                                     double(player.leftX), double(player.leftY), double(player.invincibleTimer),
                                     double(player.gauge), double(game->attackShowTimer)};
        for (const Boss* boss : {game->rightBoss, game->leftBoss}) {
            state.insert(state.end(), {boss->x, boss->y, double(boss->hp), double(boss->frameCount),
                                       double(boss->flashTimer)});
        }
        for (const Brock* rock : game->rocks) {
            // Empty slots are skipped, so a rock that comes or goes changes the vector's length
            // and fails the comparison too.
            if (rock != nullptr) state.insert(state.end(), {rock->x, rock->y});
        }
        return state;
    }

    std::unique_ptr<GameScene> host;
    GameActScene* game = nullptr;  // owned by the host
};

TEST_F(PauseTest, NothingMovesCountsOrDrawsWhilePaused) {
    StartGame();
    for (int frame = 0; frame < 5; ++frame) Frame({VK_LEFT});
    const int playingPixel = GfxGetPixel(LeftFieldScreenX + 10, FieldScreenY + 300);
    // A hit boss shakes by chance each time it is drawn, and the invincible penguins blink.
    game->rightBoss->flashTimer = 10;
    game->player->invincibleTimer = 100;
    // Seeded before the pausing frame, so that frame is covered as well: one redraw of the
    // flashing boss would use up a number.
    RndSeed(42);

    Frame({'P'});
    ASSERT_TRUE(host->Paused());
    const std::vector<double> paused = PlayState();
    const std::vector<int> dimmed = Screen();
    EXPECT_LT(GfxGetPixel(LeftFieldScreenX + 10, FieldScreenY + 300) & 0xFF, playingPixel & 0xFF) << "the frame is dimmed";
    // Every key and pad button but those that resume or give up, held and pressed again.
    const int otherButtons = ~(PausePadBit | GiveUpPadBit);
    // The pad buttons go down and up on alternate frames, so they arrive as new presses, while the
    // keys stay held.
    for (int frame = 0; frame < 300; ++frame) Frame({VK_LEFT, VK_UP, 'Z', 'X'}, frame % 2 == 0 ? otherButtons : 0);
    EXPECT_TRUE(host->Paused());
    EXPECT_EQ(PlayState(), paused);
    EXPECT_EQ(Screen(), dimmed) << "the paused frame is not drawn again";
    // This equals the first number after seed 42 only if nothing was drawn in between; the wide
    // range makes a chance match unlikely.
    const int drawnWhilePaused = RndUpTo(1000000);
    RndSeed(42);
    EXPECT_EQ(drawnWhilePaused, RndUpTo(1000000)) << "no random number was drawn while paused";

    Frame({'P'});
    EXPECT_FALSE(host->Paused());
    EXPECT_EQ(game->frameCounter, static_cast<int>(paused[0]) + 1) << "play goes on in the resuming frame";
    EXPECT_EQ(game->bossTimer, static_cast<int>(paused[1]) + 1) << "and so does the stage time";
}

TEST_F(PauseTest, MusicStopsAndGoesOnFromWhereItStopped) {
    // Replaces the fixture's silent 0,0 before the game is made, since at volume 0 the ramp could
    // not be read back.
    folder.WriteFile("data/soundvol.txt", "100,100");
    // A rising ramp: each sample tells how far the music has played.
    std::vector<int16_t> ramp;
    for (int16_t value = 0; value < 20000; ++value) ramp.insert(ramp.end(), {value, value});
    folder.WriteFile("sound/stageloop.ogg", fixtures::StereoWav(ramp));
    StartGame();
    std::vector<int16_t> mixed(2 * 1000);
    SndPullSamples(mixed.data(), 1000);
    // Samples are interleaved in pairs, so index 2 * 999 is the first channel of the thousandth
    // pair, whose ramp value is 999.
    EXPECT_EQ(mixed[2 * 999], 999);

    Frame({'P'});
    SndPullSamples(mixed.data(), 1000);
    EXPECT_EQ(*std::max_element(mixed.begin(), mixed.end()), 0) << "silent while paused";
    // A frame without P releases the key; otherwise the next P would count as held and not resume.
    Frame();
    Frame({'P'});
    ASSERT_FALSE(host->Paused());
    SndPullSamples(mixed.data(), 2);
    // The 1000 silent pairs pulled during the pause did not use up any music: the ramp goes on at
    // 1000.
    EXPECT_EQ(mixed[0], 1000);
    EXPECT_EQ(mixed[2], 1001);
}

TEST_F(PauseTest, EscapeOrPadBackWhilePausedGivesUpToTheTitle) {
    struct Case {
        const char* name;
        std::initializer_list<int> keys;
        int pad;
    };
    const Case cases[] = {
        {"Escape", {VK_ESCAPE}, 0},
        {"pad Back (button 9)", {}, 0x10 << 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        Frame({'P'});
        ASSERT_TRUE(host->Paused());
        // The pad case spells out its bit instead of using GiveUpPadBit, so moving that constant
        // to another button fails here.
        Scenes* next = Frame(c.keys, c.pad);
        EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
        EXPECT_EQ(host->childScene, nullptr);
        delete next;
        host.reset();
    }
}

// A practice given up goes back to the practice menu, its stage under the cursor, and the pause says so.
TEST_F(PauseTest, GivingUpAPracticeLeadsToThePracticeMenu) {
    folder.WriteFile("data/stage2.txt", "");
    // The casts are unchecked: they rely on the maker returning a GameScene whose child is the
    // action scene. No bosses are placed, so PlayState must not be called on this game.
    host.reset(static_cast<GameScene*>(MakePracticeGameScene(2)));
    game = static_cast<GameActScene*>(host->childScene);
    // The recorder has to exist before the pausing frame, in which the pause texts are drawn.
    const TextDrawRecorder texts;
    Frame({'P'});
    ASSERT_TRUE(host->Paused());
    const std::vector<DrawnText>& drawn = TextDrawRecorder::Drawn();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const DrawnText& text) {
        return text.text == "Esc / Back : あきらめて練習メニューへ";
    }));
    Scenes* next = Frame({}, GiveUpPadBit);
    auto* menu = dynamic_cast<PracticeScene*>(next);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->runEnd, PracticeEnd::GivenUp);
    EXPECT_EQ(menu->cursor, 2);
    EXPECT_EQ(host->childScene, nullptr);
    delete next;
}

TEST_F(PauseTest, StageClearSequenceDoesNotPause) {
    StartGame();
    game->stageCleared = true;
    Frame({'P'});
    EXPECT_FALSE(host->Paused());
    // The same frame that ignores P still moves the clear sequence on by one.
    EXPECT_EQ(game->clearCounter, 1);
}

}  // namespace
