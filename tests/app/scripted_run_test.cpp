#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/title_scene.h"
#include "os/keyboard.h"
#include "os/messages.h"
#include "tests/support/scripted_app.h"
#include "tests/support/temp_folder.h"

namespace {

// A whole run through RunApp: the real window (SDL's dummy driver), the real kit, the real scenes, with a
// scripted clock and keys. The present is the run's heartbeat: after each one the next frame's keys are set.
struct RecordedRun {
    // Keys down from the frame after present n on, until the next entry.
    std::map<int, std::vector<int>> keysAfterPresent;
    int presents = 0;
    std::vector<std::string> scenes;  // what was current at each present
    int actionFramesPlayed = 0;
};

RecordedRun* ActiveRun = nullptr;

std::string KindOf(Scenes* scene) {
    if (dynamic_cast<TitleScene*>(scene) != nullptr) return "title";
    if (auto* host = dynamic_cast<GameScene*>(scene)) {
        if (auto* game = dynamic_cast<GameActScene*>(host->childScene)) {
            ActiveRun->actionFramesPlayed = game->frameCounter;
            return "game";
        }
        return "game host";
    }
    return scene == nullptr ? "none" : "other";
}

// A run that goes wrong ends at this many presents instead of running on.
constexpr int PresentLimit = 1000;

int PresentAndScriptNextFrame() {
    GfxPresent();
    if (ActiveRun->presents >= PresentLimit) PostQuitMessage(0);
    ActiveRun->scenes.push_back(KindOf(CurrentScene));
    const auto keys = ActiveRun->keysAfterPresent.find(++ActiveRun->presents);
    if (keys != ActiveRun->keysAfterPresent.end()) {
        uint8_t state[KeyboardStateSize] = {};
        for (int key : keys->second) state[key] = KeyDownBit;
        UseScriptedKeyboard(state);
    }
    return 0;
}

std::vector<std::string> WithoutRepeats(const std::vector<std::string>& kinds) {
    std::vector<std::string> runs;
    for (const std::string& kind : kinds) {
        if (runs.empty() || runs.back() != kind) runs.push_back(kind);
    }
    return runs;
}

TEST(ScriptedRun, TitleStartPlayEscapeTitleExit) {
    TempFolder folder;
    RecordedRun run;
    run.keysAfterPresent = {
        {3, {VK_RETURN}},  // Start
        {4, {}},
        {64, {VK_ESCAPE}},  // back to a new title after 60 frames of play
        {65, {}},
        {68, {VK_UP}},  // Start -> Exit
        {69, {}},
        {70, {'Z'}},  // Exit
        {71, {}},
    };
    ActiveRun = &run;
    RunAppScripted(PresentAndScriptNextFrame);
    ActiveRun = nullptr;

    EXPECT_EQ(CurrentScene, nullptr);
    EXPECT_EQ(WithoutRepeats(run.scenes), (std::vector<std::string>{"title", "game", "game host", "title"}));
    EXPECT_GE(run.actionFramesPlayed, 59);
    EXPECT_LE(run.presents, 73);
}

// In a fresh process, so that no display opened by another test is still at hand.
TEST(ScriptedRunDeathTest, NoDisplayEndsTheProgramNormallyWithOneLineOnStderr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TempFolder folder;
            setenv("SDL_VIDEODRIVER", "no-such-display", 1);
            alarm(30);  // a run that wrongly starts would otherwise never end
            RunApp();
            std::exit(MainWindow == nullptr && CurrentScene == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Floeward: cannot open the window: ");
}

}  // namespace
