// The sound settings' world ranking rows: off or on by keys and the pad, the server's address edited with the
// keyboard, both kept in "ranking.txt" on OK only.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "menus/config_scene.h"
#include "menus/title_scene.h"
#include "os/text_input.h"
#include "scene_services/settings_files.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/text_draws.h"

namespace {

// One frame of input. Typed characters are given apart from key presses, so a single keystroke can
// be both, such as 'Z' pressed and "z" typed.
struct Step {
    std::vector<int> pressed;
    std::string typed;
    int padNow = 0;
};

class ConfigRankingTest : public MenuFixture {
protected:
    // A case can end while the address is still being edited. Text input is stopped here so that
    // it does not stay on for the next test.
    void TearDown() override {
        StopTextInput();
        MenuFixture::TearDown();
    }
};

TEST_F(ConfigRankingTest, RowsTurnTheRankingOnAndEditTheAddressKeptOnOk) {
    struct Case {
        const char* name;
        int cursor;
        std::vector<Step> steps;
        bool editing;      // after the steps
        bool on;
        // The address the scene holds, which stays the old one while an edit is under way or after
        // Return has refused it.
        const char* server;
        const char* fileAfterOk;  // null: OK is not reached (the file stays as it was)
    };
    // In the typed case, 'Z' opens the edit, four Backspaces take off "8470" and "9000/" goes in.
    // The second 'Z' is then a letter and not a confirm, which gives "9000/z". The refused case
    // sends 30 Backspaces at an address of 20 characters, so the extra ones meet an empty text and
    // must do nothing.
    const Case cases[] = {
        {"right turns it on", ConfigRowWorldRanking, {{{VK_RIGHT}, ""}}, false, true, "http://10.0.0.1:8470",
         "on\nhttp://10.0.0.1:8470\n"},
        {"left and the pad's right step the same ring", ConfigRowWorldRanking, {{{VK_LEFT}, ""}, {{}, "", 4}},
         false, false, "http://10.0.0.1:8470", "off\nhttp://10.0.0.1:8470\n"},
        {"confirm on the address edits it", ConfigRowRankingServer, {{{VK_RETURN}, ""}}, true, false,
         "http://10.0.0.1:8470", nullptr},
        {"typed text, Backspace and Return keep it", ConfigRowRankingServer,
         {{{'Z'}, ""}, {{}, "\b\b\b\b9000/"}, {{'Z'}, "z"}, {{VK_RETURN}, ""}}, false, false,
         "http://10.0.0.1:9000/z", "off\nhttp://10.0.0.1:9000/z\n"},
        {"Escape leaves it as it was and the screen stays", ConfigRowRankingServer,
         {{{VK_RETURN}, ""}, {{}, "\b\b\b\b\b"}, {{VK_ESCAPE}, ""}}, false, false, "http://10.0.0.1:8470",
         "off\nhttp://10.0.0.1:8470\n"},
        {"spaces and other scripts do not go in", ConfigRowRankingServer,
         {{{VK_RETURN}, ""}, {{}, " \xe3\x81\x82x"}, {{VK_RETURN}, ""}}, false, false, "http://10.0.0.1:8470x",
         "off\nhttp://10.0.0.1:8470x\n"},
        {"Return on an address that is not http is refused", ConfigRowRankingServer,
         {{{VK_RETURN}, ""}, {{}, std::string(30, '\b') + "ftp://x"}, {{VK_RETURN}, ""}}, true, false,
         "http://10.0.0.1:8470", nullptr},
        {"arrows do nothing while editing", ConfigRowRankingServer,
         {{{VK_RETURN}, ""}, {{VK_DOWN, VK_LEFT}, ""}}, true, false, "http://10.0.0.1:8470", nullptr},
    };
    // Binds right to the bit that the second case sends: left turns the ranking on, and the pad's
    // right turns it off again.
    PadBindings[ActionRight] = 4;
    const std::string opened = "off\nhttp://10.0.0.1:8470\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile(UserFile(RankingSettingsName), opened);
        auto config = std::make_unique<ConfigScene>();
        Frame({});
        ASSERT_EQ(config->update(nullptr), config.get());
        config->cursor = c.cursor;
        for (const Step& step : c.steps) {
            Frame(step.pressed, {}, step.padNow);
            // Given after Frame and before update, so the text belongs to the same frame as the
            // keys pressed.
            TypeText(step.typed);
            ASSERT_EQ(config->update(nullptr), config.get());
        }
        EXPECT_EQ(config->editing, c.editing);
        // Text input must follow the edit both ways: on once the address is opened, off after
        // Return keeps it or Escape drops it.
        EXPECT_EQ(TextInputOn(), c.editing);
        EXPECT_EQ(config->ranking.on, c.on);
        EXPECT_EQ(config->ranking.server, c.server);
        EXPECT_EQ(folder.ReadFile(UserFile(RankingSettingsName)), opened) << "nothing is written before OK";
        // The cases without a file text are still editing, where Return would go to the address
        // and not to the OK row.
        if (c.fileAfterOk == nullptr) continue;
        config->cursor = ConfigRowOk;
        Frame({VK_RETURN});
        // Leaving gives a new scene that the caller owns, while config keeps its own pointer.
        std::unique_ptr<Scenes> next(config->update(nullptr));
        EXPECT_NE(dynamic_cast<TitleScene*>(next.get()), nullptr);
        EXPECT_EQ(folder.ReadFile(UserFile(RankingSettingsName)), c.fileAfterOk);
    }
}

TEST_F(ConfigRankingTest, TheRowsShowTheSettingAndTheAddressBeingEdited) {
    folder.WriteFile(UserFile(RankingSettingsName), "on\nhttps://ranking.example.org/floeward/world\n");
    TextDrawRecorder recorder;
    ConfigScene config;
    Frame({});
    config.update(nullptr);
    config.draw();
    std::vector<std::string> drawn;
    for (const DrawnText& text : TextDrawRecorder::Drawn()) drawn.push_back(text.text);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "オン"), drawn.end());
    // Longer than the column: its end shows.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "...king.example.org/floeward/world"), drawn.end());
    config.cursor = ConfigRowRankingServer;
    Frame({VK_RETURN});
    config.update(nullptr);
    // The record still holds the first draw, whose texts must not count towards the checks below.
    TextDrawRecorder::Drawn().clear();
    config.draw();
    drawn.clear();
    for (const DrawnText& text : TextDrawRecorder::Drawn()) drawn.push_back(text.text);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "アドレスを入力 Backspace:消す RETURN:決定 Esc:やめる"), drawn.end());
    // The trailing mark takes a place in the column, so one more letter goes from the front:
    // "...king" becomes "...ing" and both texts are 34 characters long.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "...ing.example.org/floeward/world_"), drawn.end());
}

}  // namespace
