#include <gtest/gtest.h>

#include <functional>

#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "tests/menus/menu_fixture.h"

// The screens after play digest the little play state they hold; a field added to one changes its size and
// stops this file compiling until it is looked at here and, if it is play state, digested. The line of what to
// press (its font) is not play state: ResultScene holds it in what was padding; nor is the font of its splits
// against a raced run (splitFont), nor the ranking table's sum of the best stages and its font (bestStagesSum,
// bestStagesFont), drawn only. Nor is the ranking table's offer of its rows' replays (offersReplays,
// rowHasReplay, chosenRow, replayRefused) or its World page (offersWorld, worldShown, worldRow, worldBoard, world,
// fetchingRun), made only for the table the title opens, never in a game.
static_assert(sizeof(ResultScene) == 176, "a field was added to ResultScene: digest it if it is play state");
static_assert(sizeof(RankScene) == 240, "a field was added to RankScene: digest it if it is play state");

namespace {

template <typename Screen>
uint64_t DigestOf(const Screen& screen) {
    StateDigest state;
    screen.Digest(state);
    return state.Value();
}

class ScreenDigest : public MenuFixture {};

TEST_F(ScreenDigest, EachPieceOfAScreensStateChangesItsDigest) {
    const struct {
        const char* name;
        std::function<void(ResultScene&)> change;
    } resultCases[] = {
        {"state", [](ResultScene& s) { s.state += 1; }},
        {"rollCounter", [](ResultScene& s) { s.rollCounter += 1; }},
    };
    for (const auto& c : resultCases) {
        SCOPED_TRACE(c.name);
        ResultScene result(100, 200, 300, 0);
        const uint64_t untouched = DigestOf(result);
        c.change(result);
        EXPECT_NE(DigestOf(result), untouched);
    }
    const struct {
        const char* name;
        std::function<void(RankScene&)> change;
    } rankCases[] = {
        {"pendingTime", [](RankScene& s) { s.pendingTime += 1; }},
        {"cursor", [](RankScene& s) { s.cursor += 1; }},
        {"first letter", [](RankScene& s) { s.letters[0] += 1; }},
        {"last letter", [](RankScene& s) { s.letters[2] += 1; }},
    };
    for (const auto& c : rankCases) {
        SCOPED_TRACE(c.name);
        RankScene rank(600, 0);
        const uint64_t untouched = DigestOf(rank);
        c.change(rank);
        EXPECT_NE(DigestOf(rank), untouched);
    }
}

}  // namespace
