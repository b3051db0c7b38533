// Every screen in both languages: its texts stay inside the screen, no text runs over another, every
// character has a glyph, and the English screens carry no Japanese but the language row's own name for it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "gameplay/stage_data.h"
#include "menus/config_scene.h"
#include "menus/game_over_scene.h"
#include "menus/key_con_scene.h"
#include "menus/practice_scene.h"
#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "menus/title_scene.h"
#include "os/language.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/text_draws.h"
#include "units/player.h"

namespace {

// Draws screens through a recorder of drawn texts and judges the glyph boxes it gathers, first in
// Japanese and then in English. One test builds scenes from a table of factories, gives each a
// single update and draw, and compares its boxes with the screen's edges and with each other; the
// other checks the left edges on the settings screens. Language and display settings are global,
// so the language is chosen before a factory runs, and the fixture puts both back afterwards.
// Boxes are half-open: one ending at x 10 and one starting at x 10 do not overlap.
bool Overlap(const TxtGlyphBox& a, const TxtGlyphBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Kana, kanji and the full-width forms.
bool HasJapanese(const std::string& text) {
    // These characters take three bytes in UTF-8, so a lead byte needs two more behind it. Adding
    // to the index, rather than taking 2 from the size, keeps an empty text from wrapping around.
    // Stepping byte by byte is fine because the bytes inside a character are 0x80 to 0xBF, never a
    // lead tested here. "キ" is E3 82 AD and counts; "×" is C3 97 and does not.
    for (size_t at = 0; at + 2 < text.size(); ++at) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const auto second = static_cast<unsigned char>(text[at + 1]);
        if (lead >= 0xE3 && lead <= 0xE9) return true;                   // U+3000..U+9FFF
        // 0xEF leads the whole range U+F000..U+FFFF, so the second byte has to narrow it down.
        if (lead == 0xEF && (second == 0xBC || second == 0xBD)) return true;  // U+FF00..U+FF7F
    }
    return false;
}

class ScreenTextsTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Ranking rows as wide as real ones get: the longest time the table lays out is 1000 s.
        folder.WriteFile(UserFile(RankingName), "WWW 3723 9\nMMM 599 0\nQQQ 60000 11\nAAA 60000 2\nZZZ 60000 5\n");
        // Bit 27 reads as button 28 on the screens, which count from one, so the pad texts are
        // tried with a two-digit number.
        for (int action = 0; action < PadBindingCount; ++action) PadBindings[action] = 1 << 27;
    }
    // The tests end in English and with whatever display settings a factory chose last. Both
    // outlive the scenes, so they are put back before the base fixture tidies up.
    void TearDown() override {
        UseLanguage(Japanese);
        UseDisplaySettings(DisplaySettings{});
        MenuFixture::TearDown();
    }

    TextDrawRecorder recorder;
    // A reference to the recorder's own list, not a copy: clearing it here empties what the
    // recorder has gathered.
    std::vector<DrawnText>& drawn = TextDrawRecorder::Drawn();
};

// Holds a factory rather than a ready scene because the scene is built once per language, after
// that language has been chosen.
struct Screen {
    const char* name;
    std::function<std::unique_ptr<Scenes>()> make;  // the scene as it stands on its most crowded frame
    const char* japaneseText;                       // one text the screen shows in each language
    const char* englishText;
};

TEST_F(ScreenTextsTest, EveryScreenFitsInBothLanguages) {
    const Screen screens[] = {
        {"title", [] { return std::make_unique<TitleScene>(); }, "Config", "Config"},
        {"sound settings, fullscreen",
         [] {
             // The settings are set before the scene is built and stay in force for the rows after
             // this one, until another factory changes them.
             UseDisplaySettings(DisplaySettings{true, FitDisplayScale});
             return std::make_unique<ConfigScene>();
         },
         "キーコンフィグ", "Key configuration"},
        {"sound settings, a window at 2×",
         [] {
             UseDisplaySettings(DisplaySettings{false, 2});
             return std::make_unique<ConfigScene>();
         },
         "ウィンドウサイズ", "Window size"},
        {"key configuration, a row waiting for a button",
         [] {
             auto keyCon = std::make_unique<KeyConScene>();
             // The state is set by hand, so the screen is reached without playing through the key
             // presses that lead to it.
             keyCon->waitingRow = ActionSelectRight;
             return keyCon;
         },
         "ボタンを押してください", "Press a button"},
        {"keyboard keys, a row waiting and a key refused",
         [] {
             auto keyCon = std::make_unique<KeyConScene>();
             keyCon->page = KeyConKeyboardPage;
             keyCon->waitingRow = ActionUp;
             keyCon->cursor = KeyBindingCount + 3;
             // The refusal is held as the Japanese pattern whatever the language, and refusedFor
             // names the action that fills its %s. In English the same fields have to come out as
             // "That key is taken by Evolve".
             keyCon->refusal = "このキーは「%s」に使われています";
             keyCon->refusedFor = ActionEvolve;
             return keyCon;
         },
         "キーを押してください", "That key is taken by Evolve"},
        {"key configuration, Start refused",
         [] {
             auto keyCon = std::make_unique<KeyConScene>();
             keyCon->refusal = "StartとBackのボタンは割り当てられません";
             return keyCon;
         },
         "StartとBackのボタンは割り当てられません", "Start and Back cannot be assigned"},
        {"game over", [] { return std::make_unique<GameOverScene>(); }, "Z / Return / ボタン28 / Esc / Back : タイトルへ",
         "Z / Return / Button 28 / Esc / Back : to the title"},
        {"results, rolled out",
         [] {
             auto result = std::make_unique<ResultScene>(59999, 59999, 59999, 9);
             result->state = ResultRolling;
             result->rollCounter = 350;
             return result;
         },
         " Total     .  s", " Total     .  s"},
        {"ranking table", [] { return std::make_unique<RankScene>(); }, "キャラ", "Penguin"},
        {"practice menu, back from a new best of 1000 s",
         [this] {
             // The stored best must be beaten for the longest message to show: 59998 is one less
             // than 59999. Times count sixtieths of a second, so 59998 / 60 = 999.966..., cut to
             // 999.96.
             folder.WriteFile(UserFile(PracticeTimesName), "59999,59999,59999,59999");
             return std::make_unique<PracticeScene>(3, PracticeEnd::Cleared, 59998);
         },
         "ステージ3 クリア 999.96 s ベスト更新！", "Stage 3 cleared in 999.96 s, a new best!"},
        {"name entry", [] { return std::make_unique<RankScene>(60000, 3); }, "TIME:1000.00", "TIME:1000.00"},
        {"pause",
         [] {
             auto host = std::make_unique<GameScene>(FirstStage);
             // This update sees P pressed and opens the pause. The loop below then runs a frame
             // with no key, so the pause is still open when it is drawn.
             Frame({'P'});
             host->update(nullptr);
             return host;
         },
         "P / Start : 再開", "P / Start : resume"},
        {"boss fight",
         [] {
             auto play = std::make_unique<GameActScene>(1);
             play->bossFight = true;
             play->player->hp = 99;
             return play;
         },
         "BOSS", "×99"},
    };
    for (const char* language : {Japanese, English}) {
        ASSERT_TRUE(UseLanguage(language));
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(language) + ": " + screen.name);
            std::unique_ptr<Scenes> scene = screen.make();
            Frame({});
            // Any other result would mean the screen had handed over to another, and the draw
            // below would judge a scene already left.
            ASSERT_EQ(scene->update(nullptr), scene.get());
            // The list keeps growing from draw to draw; without this, texts of the previous screen
            // would seem to overlap this one's.
            drawn.clear();
            scene->draw();
            GfxPresent();
            bool shown = false;
            for (size_t first = 0; first < drawn.size(); ++first) {
                const DrawnText& text = drawn[first];
                SCOPED_TRACE(text.text);
                // The text must match whole, and one match on the screen is enough. The language
                // is compared by address, which works because the loop walks these very constants.
                shown = shown || text.text == (language == Japanese ? screen.japaneseText : screen.englishText);
                EXPECT_EQ(text.missingGlyphs, 0);
                // The language row names Japanese in Japanese, for a player who cannot read English.
                if (language == English && text.text != OwnNameOf(Japanese)) {
                    EXPECT_FALSE(HasJapanese(text.text));
                }
                for (const TxtGlyphBox& box : text.boxes) {
                    // Right and bottom edges are exclusive, so a box ending exactly at the
                    // screen's width or height still fits.
                    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= KitScreenWidth &&
                                box.bottom <= KitScreenHeight)
                        << box.left << "," << box.top << " to " << box.right << "," << box.bottom;
                    // Starting at the next text compares each pair once and leaves out the glyphs
                    // of a single text, which may touch one another.
                    for (size_t other = first + 1; other < drawn.size(); ++other) {
                        for (const TxtGlyphBox& otherBox : drawn[other].boxes) {
                            EXPECT_FALSE(Overlap(box, otherBox)) << "runs over " << drawn[other].text;
                        }
                    }
                }
            }
            // Guards against an empty pass: a screen that drew nothing, or the wrong language,
            // would satisfy the checks above.
            EXPECT_TRUE(shown);
        }
    }
}

// The settings screens read in columns, in both languages: the sound settings' labels at x 100 and values at
// x 400 on every row, and on every settings page the lines above the rows at the rows' own left margin.
TEST_F(ScreenTextsTest, TheSettingsScreensKeepTheirColumns) {
    constexpr int LabelX = 100;
    constexpr int ValueX = 400;
    constexpr int FirstRowY = 100;
    // A glyph's ink starts a few pixels right of where its text is drawn.
    constexpr int Bearing = 12;
    // Accepts a first glyph from x up to 11 pixels to its right: 100 to 111 for a label, 400 to
    // 411 for a value. A text without boxes fails before its first box is read.
    const auto startsAt = [](const DrawnText& text, int x) {
        return !text.boxes.empty() && text.boxes[0].left >= x && text.boxes[0].left < x + Bearing;
    };
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<Scenes>()>>> screens = {
        {"sound settings", [] { return std::make_unique<ConfigScene>(); }},
        {"pad page", [] { return std::make_unique<KeyConScene>(); }},
        {"keyboard page",
         [] {
             auto keyCon = std::make_unique<KeyConScene>();
             keyCon->page = KeyConKeyboardPage;
             return keyCon;
         }},
    };
    for (const char* language : {Japanese, English}) {
        ASSERT_TRUE(UseLanguage(language));
        for (const auto& [name, make] : screens) {
            SCOPED_TRACE(std::string(language) + ": " + name);
            std::unique_ptr<Scenes> scene = make();
            Frame({});
            scene->update(nullptr);
            drawn.clear();
            scene->draw();
            // The value column is checked on the sound settings alone; on the key pages only the
            // lines above the rows are held to a column.
            const bool soundSettings = dynamic_cast<ConfigScene*>(scene.get()) != nullptr;
            int linesAbove = 0;
            for (const DrawnText& text : drawn) {
                SCOPED_TRACE(text.text);
                ASSERT_FALSE(text.boxes.empty());
                // Lines are sorted by the top of their first glyph: above y 100 they belong to the
                // heading, from there on to the rows.
                if (text.boxes[0].top < FirstRowY) {
                    ++linesAbove;
                    EXPECT_TRUE(startsAt(text, LabelX)) << text.boxes[0].left;
                } else if (soundSettings) {
                    EXPECT_TRUE(startsAt(text, LabelX) || startsAt(text, ValueX)) << text.boxes[0].left;
                }
            }
            EXPECT_GE(linesAbove, 1) << "what to press, above the rows";
        }
    }
}

}  // namespace
