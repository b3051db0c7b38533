#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "os/keyboard.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/replay_session.h"
#include "replay_screens/replay_viewer.h"
#include "scene_services/input.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/scene_doubles.h"
#include "tests/support/temp_folder.h"
#include "units/state_digest.h"

namespace {

namespace fs = std::filesystem;

std::string CommittedReplay(const char* name) { return std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/" + name; }

// A headless kit in a folder holding the game's data files (which the committed replays were recorded on), and
// nothing of the player's yet.
class ReplayViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.CopyFromSource("data");
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
        PadBindings[ActionAttack] = DefaultPadBindings[ActionAttack];
    }
    void TearDown() override {
        ClearInput();
        KitEnd();
    }

    // A viewer of a committed replay; going back gives a scene named "back".
    std::unique_ptr<ReplayViewerScene> Viewer(const char* name) {
        Replay replay;
        EXPECT_EQ(ReadReplay(CommittedReplay(name), replay), "");
        return std::make_unique<ReplayViewerScene>(std::move(replay), [] { return new RecordingScene("back"); });
    }

    // One frame of the program with `keys` down and the pad's `pad` bits: the viewer updated and drawn. Gives
    // what the update handed over to (null: the viewer stays).
    Scenes* Frame(ReplayViewerScene& viewer, std::initializer_list<int> keys = {}, int pad = 0) {
        NextSnapshot(keys, pad);
        Scenes* next = viewer.update(nullptr);
        viewer.draw();
        GfxDropFrame();
        if (next == &viewer) return nullptr;
        handedOver.reset(next);
        return next;
    }

    // Goes to the start of `stage` as the keys do, frame by frame; gives the frames shown on the way.
    int SeekThere(ReplayViewerScene& viewer, int stage) {
        EXPECT_TRUE(viewer.SeekToStage(stage));
        int shown = 0;
        for (; viewer.Seeking() && shown < 100000; ++shown) Frame(viewer);
        return shown;
    }

    // The action scene's play state.
    static uint64_t PlayState(const ReplayViewerScene& viewer) {
        StateDigest state;
        viewer.Game()->childScene->Digest(state);
        return state.Value();
    }

    TempFolder folder;
    std::unique_ptr<Scenes> handedOver;
};

// The run plays as recorded: every checkpoint and the outcome agree, and the viewer goes back at its end (after
// the hold, or at once at a confirm). Nothing is written: no replay of the watched game, no ranking, no file.
TEST_F(ReplayViewerTest, WatchingReproducesTheRunWritesNothingAndGoesBackAtItsEnd) {
    RecordGames(true);
    struct RecordNoMoreAfterwards {
        ~RecordNoMoreAfterwards() { RecordGames(false); }
    } recordNoMore;
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed at the end" : "held at the end");
        auto viewer = Viewer("gameover.flr");
        Frame(*viewer);
        for (int shown = 0; !viewer->Over() && shown < 100000; ++shown) Frame(*viewer);
        ASSERT_TRUE(viewer->Over());
        EXPECT_TRUE(viewer->Reproduced());
        Scenes* back = nullptr;
        int held = 0;
        while (back == nullptr && held < EndHoldFrames + 2) {
            back = Frame(*viewer, confirm && held == 5 ? std::initializer_list<int>{'Z'} : std::initializer_list<int>{});
            ++held;
        }
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(held, confirm ? 6 : EndHoldFrames);
        EXPECT_FALSE(fs::exists(folder.Path() / UserFile(""))) << "watching wrote into the per-user folder";
    }
}

// The real keys never reach the game: P pauses the viewer, not the game (whose own pause shows only as
// recorded), and paused, N or the pad's attack plays exactly one frame. Escape and the pad's Back go back.
TEST_F(ReplayViewerTest, PauseStepsOneFrameAndTheRealKeysNeverReachTheGame) {
    auto viewer = Viewer("gameover.flr");
    for (int shown = 0; shown < 30; ++shown) Frame(*viewer);
    Frame(*viewer, {'P'});
    ASSERT_TRUE(viewer->Paused());
    const uint32_t pausedAt = viewer->Frame();
    for (int shown = 0; shown < 10; ++shown) Frame(*viewer, {VK_LEFT, 'Z'});
    EXPECT_EQ(viewer->Frame(), pausedAt);
    EXPECT_FALSE(static_cast<const GameScene*>(viewer->Game())->Paused());
    Frame(*viewer, {'N'});
    EXPECT_EQ(viewer->Frame(), pausedAt + 1);
    Frame(*viewer);
    Frame(*viewer, {}, PadBindings[ActionAttack]);
    EXPECT_EQ(viewer->Frame(), pausedAt + 2);
    Frame(*viewer, {}, PausePadBit);
    EXPECT_FALSE(viewer->Paused());
    Frame(*viewer);
    EXPECT_EQ(viewer->Frame(), pausedAt + 3);

    EXPECT_NE(Frame(*viewer, {VK_ESCAPE}), nullptr);
    auto other = Viewer("gameover.flr");
    Frame(*other);
    EXPECT_NE(Frame(*other, {}, GiveUpPadBit), nullptr);
}

// Each speed plays its frames per shown frame: a quarter and a half slow, then one, two, four and eight.
TEST_F(ReplayViewerTest, EachSpeedPlaysItsFramesPerShownFrame) {
    auto viewer = Viewer("gameover.flr");
    Frame(*viewer, {VK_LEFT});
    Frame(*viewer);
    Frame(*viewer, {VK_LEFT});
    Frame(*viewer);
    ASSERT_EQ(viewer->SpeedIndex(), 0);
    const uint32_t expected[ReplaySpeedCount] = {2, 4, 8, 16, 32, 64};
    for (int speed = 0; speed < ReplaySpeedCount; ++speed) {
        SCOPED_TRACE(ReplaySpeeds[speed].label);
        ASSERT_EQ(viewer->SpeedIndex(), speed);
        const uint32_t before = viewer->Frame();
        for (int shown = 0; shown < 8; ++shown) Frame(*viewer);
        EXPECT_EQ(viewer->Frame() - before, expected[speed]);
        Frame(*viewer, {VK_RIGHT});
        Frame(*viewer);
    }
    EXPECT_EQ(viewer->SpeedIndex(), ReplaySpeedCount - 1) << "8x is the fastest";
}

// Going to stage 2 gives the game stage 2 begins with, whether the viewer gets there headless from the start,
// from further on (again from the start), or plays there frame by frame; and the run goes on from it as
// recorded to its end, through the name entry, without touching the ranking.
TEST_F(ReplayViewerTest, SeekingToAStageGivesThePlayStateOfPlayingThere) {
    uint32_t stageStart = 0;
    uint64_t seekState = 0;
    {
        auto seeking = Viewer("full.flr");
        Frame(*seeking);
        SeekThere(*seeking, 2);
        stageStart = seeking->Frame();
        seekState = PlayState(*seeking);
        EXPECT_GT(stageStart, 1u);

        EXPECT_GT(SeekThere(*seeking, 3), 1) << "a long way is played over several shown frames";
        Frame(*seeking, {'2'});
        while (seeking->Seeking()) Frame(*seeking);
        EXPECT_EQ(seeking->Frame(), stageStart);
        EXPECT_EQ(PlayState(*seeking), seekState) << "back to stage 2 from the start again";

        EXPECT_FALSE(seeking->SeekToStage(0)) << "the run began at stage 1";
        for (int speed = NormalReplaySpeed; speed < ReplaySpeedCount - 1; ++speed) {
            Frame(*seeking, {VK_RIGHT});
            Frame(*seeking);
        }
        for (int shown = 0; !seeking->Over() && shown < 100000; ++shown) Frame(*seeking);
        EXPECT_TRUE(seeking->Reproduced()) << "the run went on from the seek as recorded";
        EXPECT_FALSE(fs::exists(folder.Path() / UserFile(""))) << "watching wrote into the per-user folder";
    }

    // One viewer at a time, as in the game: the session follows one game.
    auto playing = Viewer("full.flr");
    Frame(*playing, {'P'});
    while (playing->Frame() < stageStart) {
        Frame(*playing, {'N'});
        Frame(*playing);
    }
    ASSERT_EQ(playing->Frame(), stageStart);
    EXPECT_EQ(PlayState(*playing), seekState) << "played there frame by frame";
}

// The practice stage's run reaches only that stage: the stage keys have nowhere to go, the pad's shoulders go to
// its start.
TEST_F(ReplayViewerTest, APracticeRunSeeksOnlyToItsOwnStart) {
    auto viewer = Viewer("stage0.flr");
    for (int shown = 0; shown < 20; ++shown) Frame(*viewer);
    Frame(*viewer, {'2'});
    EXPECT_EQ(viewer->Frame(), 21u);
    Frame(*viewer, {}, LeftShoulderPadBit);
    EXPECT_FALSE(viewer->Seeking());
    EXPECT_EQ(viewer->Frame(), 1u);
}

}  // namespace
