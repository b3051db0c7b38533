#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "os/keyboard.h"
#include "os/paths.h"
#include "replay/replay_session.h"
#include "scene_services/input.h"
#include "scene_services/settings_files.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/temp_folder.h"

namespace {

class StageBestsRecording : public ::testing::Test {
protected:
    void SetUp() override {
        UseGameFilesFolder(FLOEWARD_SOURCE_DIR);
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
        std::copy(std::begin(DefaultPadBindings), std::end(DefaultPadBindings), PadBindings);
        RecordGames(true);
    }
    void TearDown() override {
        RecordGames(false);
        UseScriptedKeyboard(nullptr);
        ClearInput();
        KitEnd();
        UseGameFilesFolder("");
    }

    // One frame of the program for `host`, with `keys` down.
    static Scenes* Frame(Scenes& host, const std::vector<int>& keys) {
        uint8_t state[KeyboardStateSize] = {};
        for (int key : keys) state[key] = KeyDownBit;
        UseScriptedKeyboard(state);
        EXPECT_TRUE(TakeInputSnapshot());
        Scenes* next = host.update(nullptr);
        GfxDropFrame();
        return next;
    }

    // A frame of play, then the stage cleared in `stageFrames` frames of fight and its clear screen confirmed.
    static void ClearStage(GameScene& game, int stageFrames) {
        Frame(game, {});
        auto* play = dynamic_cast<GameActScene*>(game.childScene);
        ASSERT_NE(play, nullptr);
        play->stageCleared = true;
        play->bossTimer = stageFrames;
        play->clearCounter = 200;  // the time settled, the confirm taken
        Frame(game, {});
        Frame(game, {'Z'});
    }

    TempFolder folder;
};

// A whole game keeps its stage times as bests as soon as its results show; a game left before them keeps none.
TEST_F(StageBestsRecording, AWholeGameKeepsItsStagesAtItsResultsAndAGameLeftEarlierNone) {
    auto left = std::make_unique<GameScene>(FirstStage);
    Frame(*left, {});
    ClearStage(*left, 1500);
    // Escape leaves the host for the title it made.
    const std::unique_ptr<Scenes> title(Frame(*left, {VK_ESCAPE}));
    left.reset();
    EXPECT_EQ(ReadStageBestsFile(), StageBests{}) << "a stage of a game that never reached its results";

    auto game = std::make_unique<GameScene>(FirstStage);
    Frame(*game, {});
    for (const int frames : {1500, 2500, 3500}) ClearStage(*game, frames);
    Frame(*game, {});
    EXPECT_EQ(ReadStageBestsFile(), (StageBests{1500, 2500, 3500})) << "kept while the results show";
    game.reset();
}

}  // namespace
