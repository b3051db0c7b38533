/*
 * Checks the practice menu: choosing a stage, starting it, and coming back with a result that may
 * become the stage's best time. Input is staged with Frame and read by update, which returns the
 * menu itself, a title, or a GameScene hosting the practice. On the way back
 * MakePracticeSceneAfterRun builds the menu from the stage, the ending and the frame count, and
 * the best times file is settled by the time it returns. Times are kept in frames, one number per
 * stage, with 0 for no best yet.
 */
#include "menus/practice_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "scene_services/ranking_file.h"
#include "menus/title_scene.h"
#include "os/language.h"
#include "scene_services/scene_makers.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/text_draws.h"
#include "units/player.h"

namespace {

namespace fs = std::filesystem;

class PracticeSceneTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        PadBindings[ActionUp] = 8;
        PadBindings[ActionDown] = 1;
        PadBindings[ActionAttack] = 16;
    }

    // Gives "(none)" when there is no file, so a case can expect a missing file and exact contents
    // with the same string comparison.
    std::string PracticeFile() const {
        const fs::path path = folder.Path() / UserFile(PracticeTimesName);
        return fs::exists(path) ? folder.ReadFile(UserFile(PracticeTimesName)) : "(none)";
    }
};

// Only new presses count. A direction, confirm or Escape still down from the practice just left
// does nothing, so the menu is not passed through by accident. The cursor wraps at both ends, 0 up
// to 3 and 3 down to 0.
TEST_F(PracticeSceneTest, UpAndDownChooseAmongTheFourStagesAndBackLeadsToTheTitle) {
    struct Case {
        const char* name;
        int start;
        std::vector<int> pressed;
        std::vector<int> held;
        int padNow;
        int padPrev;
        int cursor;
        bool toTitle;
    };
    const Case cases[] = {
        {"down", 0, {VK_DOWN}, {}, 0, 0, 1, false},
        {"up on stage 0 wraps to stage 3", 0, {VK_UP}, {}, 0, 0, 3, false},
        {"down on stage 3 wraps to stage 0", 3, {VK_DOWN}, {}, 0, 0, 0, false},
        {"pad up", 2, {}, {}, 8, 0, 1, false},
        {"pad down held from before", 2, {}, {}, 1, 1, 2, false},
        {"Escape", 1, {VK_ESCAPE}, {}, 0, 0, 1, true},
        {"pad Back", 1, {}, {}, GiveUpPadBit, 0, 1, true},
        {"Escape held since the practice was given up", 1, {}, {VK_ESCAPE}, 0, 0, 1, false},
        {"a confirm held since the clear starts nothing", 1, {}, {'Z'}, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PracticeScene menu;
        menu.cursor = c.start;
        Frame(c.pressed, c.held, c.padNow, c.padPrev);
        Scenes* next = menu.update(nullptr);
        EXPECT_EQ(menu.cursor, c.cursor);
        EXPECT_EQ(IsTitleScene(next), c.toTitle);
        if (c.toTitle) {
            // The title is a new object owned by the test, while the menu is on the stack and must
            // not be deleted.
            delete next;
        } else {
            EXPECT_EQ(next, &menu);
        }
    }
}

// The practice of each stage starts as a new game at that stage does (MakeGameScene): the same lives, form and
// gauge (stage 0's full), hosted as a practice.
TEST_F(PracticeSceneTest, AConfirmStartsAPracticeOfTheChosenStageAsANewGameStarts) {
    for (int stage = 0; stage < StageCount; ++stage) {
        for (const std::vector<int>& confirm : {std::vector<int>{'Z'}, std::vector<int>{VK_RETURN}}) {
            SCOPED_TRACE("stage " + std::to_string(stage) + (confirm[0] == 'Z' ? ", Z" : ", Return"));
            PracticeScene menu;
            menu.cursor = stage;
            Frame(confirm);
            std::unique_ptr<Scenes> next(menu.update(nullptr));
            auto* host = dynamic_cast<GameScene*>(next.get());
            ASSERT_NE(host, nullptr);
            EXPECT_TRUE(host->HostsPractice());
            // The host is what update returns; the stage itself, with its player, is the host's
            // child scene.
            auto* practice = dynamic_cast<GameActScene*>(host->childScene);
            ASSERT_NE(practice, nullptr);
            EXPECT_TRUE(practice->practice);
            EXPECT_EQ(practice->stageIndex, stage);

            // A real new game at the same stage supplies the expected values, so this test holds
            // no starting numbers of its own and follows MakeGameScene when they change.
            std::unique_ptr<Scenes> gameHost(MakeGameScene(stage));
            const auto* game = dynamic_cast<GameActScene*>(gameHost->childScene);
            ASSERT_NE(game, nullptr);
            EXPECT_FALSE(game->practice);
            EXPECT_EQ(practice->player->hp, game->player->hp);
            EXPECT_EQ(practice->player->form, game->player->form);
            EXPECT_EQ(practice->player->gauge, game->player->gauge);
            EXPECT_EQ(practice->player->gaugeMax, game->player->gaugeMax);
        }
    }
    PracticeScene menu;
    Frame({}, {}, 16, 0);
    std::unique_ptr<Scenes> padStarted(menu.update(nullptr));
    EXPECT_NE(dynamic_cast<GameScene*>(padStarted.get()), nullptr) << "the pad's attack starts a practice too";
}

// A cleared stage's time becomes its best only when it beats the one in the file; a lost or given-up practice
// leaves the file as it was. The ranking is never touched.
TEST_F(PracticeSceneTest, BackFromAPracticeAClearedStagesTimeIsKeptOnlyWhenFaster) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        int stage;
        PracticeEnd end;
        int frames;
        const char* after;
        bool newBest;
    };
    // Only a strictly smaller count replaces a best: 2999 beats 3000, an equal 3000 does not. The
    // stage picks the position, so 2500 at stage 0 leaves stage 1's 3000 alone. A file that cannot
    // be read counts as four zeros, which is how "12,x" becomes "0,0,0,4000". Runs that were lost
    // or given up write nothing, not even a new file.
    const Case cases[] = {
        {"the first clear", nullptr, 1, PracticeEnd::Cleared, 3000, "0,3000,0,0", true},
        {"faster", "0,3000,0,0", 1, PracticeEnd::Cleared, 2999, "0,2999,0,0", true},
        {"slower", "0,3000,0,0", 1, PracticeEnd::Cleared, 3001, "0,3000,0,0", false},
        {"as fast", "0,3000,0,0", 1, PracticeEnd::Cleared, 3000, "0,3000,0,0", false},
        {"stage 0 beside stage 1's best", "0,3000,0,0", 0, PracticeEnd::Cleared, 2500, "2500,3000,0,0", true},
        {"over a damaged file", "12,x", 3, PracticeEnd::Cleared, 4000, "0,0,0,4000", true},
        {"lost", "0,3000,0,0", 1, PracticeEnd::Lost, 0, "0,3000,0,0", false},
        {"lost, no file yet", nullptr, 2, PracticeEnd::Lost, 0, "(none)", false},
        {"given up", nullptr, 2, PracticeEnd::GivenUp, 0, "(none)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(folder.Path() / UserFile(PracticeTimesName));
        if (c.before != nullptr) folder.WriteFile(UserFile(PracticeTimesName), c.before);
        std::unique_ptr<Scenes> menu(MakePracticeSceneAfterRun(c.stage, c.end, c.frames));
        // A cast to a reference throws if the scene is of another type, so practice needs no null
        // check.
        const auto& practice = dynamic_cast<const PracticeScene&>(*menu);
        EXPECT_EQ(PracticeFile(), c.after);
        EXPECT_EQ(practice.newBest, c.newBest);
        EXPECT_EQ(practice.cursor, c.stage);
        EXPECT_EQ(practice.bests, ReadPracticeBestsFile()) << "the menu shows the bests as the file now holds them";
        // The menu also has to report how the run ended, for lost and given-up runs as well as
        // cleared ones.
        GameProgress progress;
        menu->ReportProgress(progress);
        EXPECT_EQ(progress.screen, GameProgress::Screen::PracticeMenu);
        EXPECT_EQ(progress.practiceEnd, c.end);
    }
    EXPECT_FALSE(fs::exists(folder.Path() / UserFile(RankingName)));
}

// Each row shows its stage's best, the line under them how the practice ended, in either language.
TEST_F(PracticeSceneTest, TheMenuShowsTheBestsAndHowThePracticeEnded) {
    struct Case {
        const char* language;
        PracticeEnd end;
        int frames;
        std::vector<std::string> shown;
        const char* notShown;
    };
    // Times are shown at 60 frames a second: 2400 frames read 40.00 s and 1230 read 20.50 s. The
    // stored best is 3000, or 50.00 s, so 2400 replaces it and is announced as a new best, while
    // 6000 is not. A stage whose best is 0 shows dashes.
    const Case cases[] = {
        {Japanese, PracticeEnd::Cleared, 2400, {"ベスト 40.00 s", "ステージ2 クリア 40.00 s ベスト更新！", "ベスト --.--"},
         "ステージ2 失敗"},
        {English, PracticeEnd::Cleared, 6000, {"Best 50.00 s", "Stage 2 cleared in 100.00 s"}, "Stage 2 lost"},
        {English, PracticeEnd::Lost, 1230, {"Best 50.00 s", "Stage 2 lost after 20.50 s"}, "Stage 2 cleared in"},
        {Japanese, PracticeEnd::GivenUp, 0, {"ベスト 50.00 s", "練習"}, "ステージ2 失敗"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.shown.back());
        ASSERT_TRUE(UseLanguage(c.language));
        // Written again for each case, so that the 2400 of the first one cannot stand as the best
        // in those after it.
        folder.WriteFile(UserFile(PracticeTimesName), "0,0,3000,0");
        PracticeScene menu(2, c.end, c.frames);
        // Has to exist before draw, since it collects the texts as they are drawn.
        const TextDrawRecorder recorder;
        menu.draw();
        std::vector<std::string> drawn;
        for (const DrawnText& text : TextDrawRecorder::Drawn()) drawn.push_back(text.text);
        for (const std::string& text : c.shown) {
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << text;
        }
        // The expected texts must match a drawn text in full, but the unwanted one may not appear
        // even as part of a longer line.
        for (const std::string& text : drawn) EXPECT_EQ(text.find(c.notShown), std::string::npos) << text;
    }
    // The language is global, so it is set back for the tests that run after this one.
    UseLanguage(Japanese);
}

}  // namespace
