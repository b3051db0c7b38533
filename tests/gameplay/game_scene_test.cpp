#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/app.h"
#include "gameplay/game_scene.h"
#include "scene_services/input.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/scene_doubles.h"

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

// One frame as the loop runs it: the snapshot moves on to `keys` down and the pad's `pad` bits, then the host
// is updated and drawn.
void HostFrame(GameScene& host, std::initializer_list<int> keys = {}, int pad = 0) {
    NextSnapshot(keys, pad);
    host.update(nullptr);
    host.draw();
}

class HostPauseTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        ClearSnapshot();
    }
    void TearDown() override { ClearSnapshot(); }
};

TEST_F(HostPauseTest, POrStartPausesAPausableChildUntilPressedAgain) {
    struct Case {
        const char* name;
        std::initializer_list<int> keys;
        int pad;
    } cases[] = {{"P", {'P'}, 0}, {"pad Start", {}, 0x2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog().clear();
        auto* child = new RecordingScene("game");
        child->pausable = true;
        GameScene host(child);
        HostFrame(host);
        HostFrame(host, c.keys, c.pad);
        EXPECT_TRUE(host.Paused());
        for (int frame = 0; frame < 5; ++frame) HostFrame(host, c.keys, c.pad);  // held: no second press
        for (int frame = 0; frame < 5; ++frame) HostFrame(host);
        EXPECT_TRUE(host.Paused());
        HostFrame(host, c.keys, c.pad);
        EXPECT_FALSE(host.Paused());
        // Paused, the child is neither updated nor drawn; it is updated again in the frame that resumes it.
        EXPECT_EQ(CallLog(),
                  (Log{"update game", "draw game", "hold game", "release game", "update game", "draw game"}));
    }
}

TEST_F(HostPauseTest, MenusAndTheClearDoNotPause) {
    auto* child = new RecordingScene("menu");
    GameScene host(child);
    HostFrame(host, {'P'});
    HostFrame(host, {FocusLostKey});
    EXPECT_FALSE(host.Paused());
    EXPECT_EQ(CallLog(), (Log{"update menu", "draw menu", "update menu", "draw menu"}));
    // A focus lost while the child could not pause is not taken up later, when it can.
    child->pausable = true;
    HostFrame(host);
    EXPECT_FALSE(host.Paused());
}

TEST_F(HostPauseTest, LosingTheFocusPausesPlayOnceAndPResumes) {
    auto* child = new RecordingScene("game");
    child->pausable = true;
    GameScene host(child);
    HostFrame(host);
    HostFrame(host, {FocusLostKey});
    EXPECT_TRUE(host.Paused());
    HostFrame(host, {'P'});
    EXPECT_FALSE(host.Paused());
    HostFrame(host);
    EXPECT_FALSE(host.Paused()) << "the same loss does not pause again";
}

TEST_F(HostPauseTest, KeysHeldThroughThePauseAreNotFreshPressesWhenPlayResumes) {
    constexpr int AttackPadBit = 0x10;
    auto* child = new RecordingScene("game");
    child->pausable = true;
    GameScene host(child);
    HostFrame(host, {'P', 'Z'}, AttackPadBit);
    ASSERT_TRUE(host.Paused());
    HostFrame(host, {'Z'}, AttackPadBit);
    HostFrame(host, {'P', 'Z', VK_LEFT}, AttackPadBit);
    ASSERT_FALSE(host.Paused());
    EXPECT_EQ(CallLog().back(), "draw game");
    EXPECT_TRUE(KeyHeld('Z'));
    EXPECT_FALSE(KeyPressed('Z'));
    EXPECT_FALSE(KeyPressed(VK_LEFT)) << "even a key first pressed in the resuming frame";
    EXPECT_TRUE(PadHeld(AttackPadBit));
    EXPECT_FALSE(PadPressed(AttackPadBit));
}

}  // namespace
