// A text laid out in a narrow column: broken at its " / " first, then at its spaces, a word wider than the
// column kept whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "scene_services/text_lines.h"
#include "tests/support/headless_kit.h"

namespace {

using TextLinesTest = HeadlessKitTest;

// At 20 pixels the fixed-pitch face is 10 pixels a half-width character and 20 a full-width one; the column is 88
// pixels, the replay viewer's strip.
TEST_F(TextLinesTest, ALineTooWideBreaksAtItsSeparatorsThenItsSpaces) {
    const int font = FontCreate("Lines", 20, -1, -1, -1, -1, 0, -1, -1);
    ASSERT_GT(font, 0);
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"A / S", {"A / S"}},
        {"P / Start", {"P /", "Start"}},
        {"N / ボタン5 (A)", {"N /", "ボタン5", "(A)"}},
        {"1 2 3 / LB RB", {"1 2 3 /", "LB RB"}},
        {"PageDown/PageUp", {"PageDown/PageUp"}},
        {"一時停止", {"一時停止"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinesWithin(font, c.text, 88), c.lines) << c.text;
    }
    FontDelete(font);
}

}  // namespace
