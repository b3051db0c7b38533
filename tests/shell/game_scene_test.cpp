#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/game_scene.h"
#include "tests/shell/scene_doubles.h"
#include "tests/support/message_box_recorder.h"

namespace {

using Log = std::vector<std::string>;

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override { CallLog().clear(); }

    const MessageBoxRecorder boxes_;
};

TEST_F(GameSceneTest, ChildReturningItselfStaysAndHostReturnsItself) {
    auto* child = new RecordingScene("child");
    GameScene host(child);
    EXPECT_EQ(host.update(nullptr), &host);
    EXPECT_EQ(host.childScene, child);
    EXPECT_EQ(child->lastHost, &host);
    host.draw();
    EXPECT_EQ(CallLog(), (Log{"update child", "draw child"}));
}

TEST_F(GameSceneTest, ChildHandingOverIsReplacedInTheSameUpdateAndTheNewChildDrawsAtOnce) {
    auto* child = new RecordingScene("child");
    auto* following = new RecordingScene("following");
    child->handOvers = {following};
    GameScene host(child);
    EXPECT_EQ(host.update(nullptr), &host);
    EXPECT_EQ(host.childScene, following);
    host.draw();
    EXPECT_EQ(CallLog(), (Log{"update child", "destroy child", "draw following"}));
}

TEST_F(GameSceneTest, ChildEndingHandsOverToNextSceneOrNull) {
    struct Case {
        const char* name;
        bool escape;  // the child puts a scene into the host's nextScene before ending
    };
    for (const Case c : {Case{"escape to a new title", true}, Case{"end without successor", false}}) {
        SCOPED_TRACE(c.name);
        CallLog().clear();
        auto* child = new RecordingScene("child");
        auto* title = c.escape ? new RecordingScene("title") : nullptr;
        child->escapeTo = title;
        child->endWithNull = true;
        GameScene host(child);
        Scenes* next = host.update(nullptr);
        EXPECT_EQ(next, title);
        EXPECT_EQ(host.childScene, nullptr);
        // The ended child is gone before the frame's draw: the host draws nothing.
        host.draw();
        EXPECT_EQ(CallLog(), (Log{"update child", "destroy child"}));
        delete next;
    }
}

TEST_F(GameSceneTest, NoChildShowsTheBoxAndReturnsNull) {
    GameScene host(static_cast<Scenes*>(nullptr));
    EXPECT_EQ(host.update(nullptr), nullptr);
    EXPECT_EQ(boxes_.Shown(), (std::vector<std::string>{"エラー報告: ChildSceneがNULL"}));
}

// A game started from a title that itself runs as a host's child runs in a second host; Escape in it brings
// the new title up into the first host, which stays current.
TEST_F(GameSceneTest, NestedHostTakesTheEscapedTitleAsItsChild) {
    auto* innerGame = new RecordingScene("game");
    auto* innerHost = new GameScene(innerGame);
    auto* hostedTitle = new RecordingScene("old title");
    hostedTitle->handOvers = {innerHost};
    GameScene outerHost(hostedTitle);

    ASSERT_EQ(outerHost.update(nullptr), &outerHost);
    ASSERT_EQ(outerHost.childScene, innerHost);

    auto* newTitle = new RecordingScene("new title");
    innerGame->escapeTo = newTitle;
    EXPECT_EQ(outerHost.update(nullptr), &outerHost);
    EXPECT_EQ(outerHost.childScene, newTitle);
    EXPECT_EQ(CallLog(), (Log{"update old title", "destroy old title", "update game", "destroy game"}));
}

}  // namespace
