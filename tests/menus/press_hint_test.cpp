// Each screen that waits for the player says at its foot what to press, with the keys as they are bound and the
// pad's attack by its binding, in both languages.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "menus/game_over_scene.h"
#include "menus/press_hint.h"
#include "menus/rank_scene.h"
#include "scene_services/scene_makers.h"
#include "menus/result_scene.h"
#include "os/language.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/text_draws.h"

namespace {

// One bit of the pad state, 1 << 6. A button's shown number is its bit's place counted from one,
// so the expected lines below say Button 7.
constexpr int PadButton3 = 64;

class PressHintTest : public MenuFixture {
protected:
    // The language outlasts a test, and the first test here ends in English. Putting Japanese back
    // in TearDown rather than at the test's end also covers a test that a failed ASSERT cuts
    // short.
    void TearDown() override {
        UseLanguage(Japanese);
        MenuFixture::TearDown();
    }
};

TEST_F(PressHintTest, EachScreenNamesItsBoundKeysAndThePadsAttack) {
    struct Screen {
        const char* name;
        std::function<std::unique_ptr<Scenes>()> make;
        const char* japanese;
        const char* english;
    };
    // Makers rather than finished scenes: both languages build their own scene after UseLanguage,
    // so a line fixed when the scene is made is checked as well as one chosen while drawing.
    const Screen screens[] = {
        {"game over", [] { return std::make_unique<GameOverScene>(); }, "Space / Return / ボタン7 / Esc / Back : タイトルへ",
         "Space / Return / Button 7 / Esc / Back : to the title"},
        {"ranking table", [] { return std::make_unique<RankScene>(); }, "Space / Return / ボタン7 / Esc / Back : タイトルへ",
         "Space / Return / Button 7 / Esc / Back : to the title"},
        {"results, waiting", [] { return std::make_unique<ResultScene>(100, 100, 100, 0); },
         "Space / Return / ボタン7 : 次へ", "Space / Return / Button 7 : next"},
        {"results, rolled out",
         [] {
             // Set by hand to the first count at which a confirm leaves, which spares the test
             // running the roll frame by frame.
             auto result = std::make_unique<ResultScene>(100, 100, 100, 0);
             result->state = ResultRolling;
             result->rollCounter = RollFramesBeforeLeaving;
             return result;
         },
         "Space / Return / ボタン7 : 次へ", "Space / Return / Button 7 : next"},
        {"the title's ranking, its other page", [] { return std::unique_ptr<Scenes>(MakeRankingScene()); },
         "L : 世界ランキング", "L : world ranking"},
        {"the World page, its other page and next board", [] { return std::unique_ptr<Scenes>(MakeWorldRankingScene()); },
         "J : このマシン  L : ステージ1", "J : local  L : Stage 1"},
        {"the World page's last board", [] { return std::unique_ptr<Scenes>(MakeWorldRankingScene(3)); },
         "J : ステージ2", "J : Stage 2"},
        {"name entry", [] { return std::make_unique<RankScene>(1000, 3); },
         "I/K : 文字を選ぶ　J/L : 桁を移る　Space / ボタン7 : 決定", "I/K : letter   J/L : place   Space / Button 7 : save"},
    };
    // The order is up, right, down, left, then attack: the name entry line reads I/K for the
    // letter and J/L for the place. A hint with its key names written into it could not match
    // these.
    KeyBindings = {'I', 'L', 'K', 'J', VK_SPACE, 'C', 'Q', 'E', 'P'};
    PadBindings[ActionAttack] = PadButton3;
    TextDrawRecorder recorder;
    for (const char* language : {Japanese, English}) {
        ASSERT_TRUE(UseLanguage(language));
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(language) + ": " + screen.name);
            std::unique_ptr<Scenes> scene = screen.make();
            // The record is shared by all screens. Both results screens expect the same line, so
            // without this the second would pass on what the first one drew.
            TextDrawRecorder::Drawn().clear();
            scene->draw();
            const std::string expected = language == Japanese ? screen.japanese : screen.english;
            bool shown = false;
            // The whole text must be equal, so a hint with a key too many or too few fails. The
            // other texts a screen draws are ignored.
            for (const DrawnText& text : TextDrawRecorder::Drawn()) shown = shown || text.text == expected;
            EXPECT_TRUE(shown) << expected;
        }
    }
}

// A confirm pressed mid-roll does nothing, so nothing says to press one.
TEST_F(PressHintTest, TheRollSaysNothingUntilItMayBeLeft) {
    // One frame short of the count that the rolled-out screen above uses.
    ResultScene result(100, 100, 100, 0);
    result.state = ResultRolling;
    result.rollCounter = RollFramesBeforeLeaving - 1;
    TextDrawRecorder recorder;
    result.draw();
    // Looks for the words both results hints end in, not the full line, so the test holds whatever
    // keys are bound.
    for (const DrawnText& text : TextDrawRecorder::Drawn()) EXPECT_EQ(text.text.find("次へ"), std::string::npos);
}

// The four lowest bits are directions and give arrows. From 16 up a bit gives its place counted
// from one: 16 is 1 << 4, so 5. For 48, which is 32 + 16, the higher bit 1 << 5 wins and gives 6.
// No bit at all gives an empty name.
TEST(PadBindingName, NamesADirectionByItsArrowAndAButtonByItsNumber) {
    struct Case {
        const char* name;
        int binding;
        const char* expected;
    };
    const Case cases[] = {
        {"unbound", 0, ""},           {"down", 1, "↓"},          {"up", 8, "↑"},
        {"button 1", 16, "ボタン5"},  {"Back", GiveUpPadBit, "ボタン13"}, {"Start", PausePadBit, "ボタン14"},
        {"two bits: the higher", 48, "ボタン6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PadBindingName(c.binding), c.expected);
    }
}

}  // namespace
