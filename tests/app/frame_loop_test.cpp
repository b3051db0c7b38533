#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/frame_log.h"
#include "kit/kit.h"
#include "os/clock.h"
#include "os/keyboard.h"
#include "os/messages.h"
#include "scene_services/input.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/os_state.h"
#include "tests/support/scene_doubles.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"

namespace {

using Log = std::vector<std::string>;

// The loop's program-wide state set up as RunApp leaves it before its first pass, with a scripted clock,
// an idle keyboard, an empty queue and a recorder in place of the present.
class FrameLoopTest : public ::testing::Test {
protected:
    static constexpr uint32_t ClockStart = 5000;

    void SetUp() override {
        UseScriptedClock(ClockStart);
        const uint8_t noKeys[KeyboardStateSize] = {};
        UseScriptedKeyboard(noKeys);
        DrainQueue();
        FrameAccumulator = 0.0;
        LastTick = 0;
        PresentFrame = RecordPresent;
        CallLog().clear();
    }

    void TearDown() override {
        delete CurrentScene;
        CurrentScene = nullptr;
        PresentFrame = GfxPresent;
        UseScriptedKeyboard(nullptr);
        UseRealClock();
    }

    MessageBoxRecorder boxes_;

    RecordingScene* StartWith(const std::string& name) {
        auto* scene = new RecordingScene(name);
        CurrentScene = scene;
        return scene;
    }

    // Runs the first idle pass (which always runs a frame, LastTick being 0) and forgets its calls.
    void RunFirstFrame() {
        ASSERT_TRUE(RunFramePass());
        CallLog().clear();
    }

    static int UpdatesLogged() {
        int count = 0;
        for (const std::string& call : CallLog()) count += call.rfind("update", 0) == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(FrameLoopTest, FirstIdlePassRunsAFrameAtOnce) {
    StartWith("A");
    EXPECT_TRUE(RunFramePass());
    EXPECT_EQ(CallLog(), (Log{"update A", "draw A", "present"}));
    EXPECT_DOUBLE_EQ(FrameAccumulator, 0.0);
    EXPECT_EQ(LastTick, ClockStart);
}

// Each idle pass sleeps 1 ms on the scripted clock, so a pass's elapsed time is the advance plus that 1 ms.
TEST_F(FrameLoopTest, PacingAddsElapsedTimeAndRunsOneFrameWithoutCatchingUp) {
    struct Case {
        const char* name;
        std::vector<uint32_t> advances;  // scripted ms added before each further pass
        std::vector<int> framesAfterEach;
        double accumulatorAtEnd;
    };
    const Case cases[] = {
        {"16 ms gives 0.96, one more ms runs a frame", {15, 0}, {0, 1}, 0.0},
        {"a 100 ms stall runs exactly one frame", {99, 0}, {1, 1}, 0.06},
        {"17 ms runs a frame at once", {16}, {1}, 0.0},
        {"single ms passes gather to a frame at the 17th", std::vector<uint32_t>(17, 0),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StartWith("A");
        RunFirstFrame();
        for (size_t pass = 0; pass < c.advances.size(); ++pass) {
            AdvanceScriptedClock(c.advances[pass]);
            ASSERT_TRUE(RunFramePass());
            EXPECT_EQ(UpdatesLogged(), c.framesAfterEach[pass]) << "after pass " << pass;
        }
        EXPECT_NEAR(FrameAccumulator, c.accumulatorAtEnd, 1e-9);
        TearDown();
    }
}

// ClockMillis wraps at 2^31: the pass across the wrap adds the millisecond gone by, not the jump back to 0.
TEST_F(FrameLoopTest, PassAcrossTheClockWrapAddsOnlyTheTimeGoneBy) {
    constexpr uint32_t LastMillisBeforeWrap = 0x7FFFFFFF;
    UseScriptedClock(LastMillisBeforeWrap);
    StartWith("A");
    RunFirstFrame();
    ASSERT_EQ(LastTick, LastMillisBeforeWrap);
    // The first pass's 1 ms sleep carried the clock over the wrap.
    ASSERT_TRUE(RunFramePass());
    EXPECT_EQ(LastTick, 0u);
    EXPECT_EQ(UpdatesLogged(), 0);
    EXPECT_NEAR(FrameAccumulator, 0.06, 1e-9);
}

TEST_F(FrameLoopTest, WaitingMessagesHoldFramesBackOneMessagePerPass) {
    StartWith("A");
    RunFirstFrame();
    AdvanceScriptedClock(200);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessage(nullptr, WM_KEYUP, 'Q', 1));
    // Three message passes: no frame, no time taken, no sleep.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunFramePass());
    EXPECT_EQ(UpdatesLogged(), 0);
    EXPECT_DOUBLE_EQ(FrameAccumulator, 0.0);
    EXPECT_EQ(GetTickCount(), ClockStart + 1 + 200);
    ASSERT_TRUE(RunFramePass());
    EXPECT_EQ(UpdatesLogged(), 1);
}

TEST_F(FrameLoopTest, SceneReturningItselfStaysCurrent) {
    RecordingScene* scene = StartWith("A");
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(RunFrame());
    }
    EXPECT_EQ(CurrentScene, scene);
    EXPECT_EQ(CallLog(), (Log{"update A", "draw A", "present", "update A", "draw A", "present", "update A",
                              "draw A", "present"}));
}

TEST_F(FrameLoopTest, HandOverDrawsTheLeavingSceneThenPresentsThenDestroysIt) {
    RecordingScene* first = StartWith("A");
    auto* second = new RecordingScene("B");
    first->handOvers = {second};
    ASSERT_TRUE(RunFrame());
    EXPECT_EQ(CallLog(), (Log{"update A", "draw A", "present", "destroy A"}));
    EXPECT_EQ(CurrentScene, second);
    CallLog().clear();
    ASSERT_TRUE(RunFrame());
    EXPECT_EQ(CallLog(), (Log{"update B", "draw B", "present"}));
}

// The frame log has a line per present; the switching frame's present and the next one's are marked, and so is
// a present that failed (the third and the fifth).
TEST_F(FrameLoopTest, FrameLogMarksThePresentsOfASwitchAndTheFailedOnes) {
    TempFolder folder;
    setenv("FLOEWARD_FRAME_LOG", "frames.log", 1);
    StartFrameLog();
    unsetenv("FLOEWARD_FRAME_LOG");
    RecordingScene* first = StartWith("A");
    first->handOvers = {nullptr, new RecordingScene("B")};
    static int presents = 0;
    presents = 0;
    PresentFrame = [] { return ++presents % 2 == 1 && presents > 1 ? -1 : 0; };
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(RunFrame());
    StopFrameLog();
    std::istringstream log(folder.ReadFile("frames.log"));
    std::vector<std::string> marks;
    double last = -1.0;
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        double time = 0.0;
        ASSERT_TRUE(fields >> time) << line;
        std::string mark;
        std::string words;
        while (fields >> mark) words += (words.empty() ? "" : " ") + mark;
        EXPECT_GE(time, last);
        last = time;
        marks.push_back(words);
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"", "switch", "switch failed", "", "failed"}));
}

// A log that takes no writes is said once, and the game goes on without it.
TEST_F(FrameLoopTest, AFrameLogThatCannotBeWrittenIsSaidOnce) {
    setenv("FLOEWARD_FRAME_LOG", "/dev/full", 1);
    StartFrameLog();
    unsetenv("FLOEWARD_FRAME_LOG");
    StartWith("A");
    EXPECT_TRUE(PrintsOneLineWith([] { ASSERT_TRUE(RunFrame()); }, {"/dev/full", "frame log"}));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(RunFrame());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    StopFrameLog();
}

TEST_F(FrameLoopTest, NullFromUpdateEndsTheLoopWithoutAFurtherSleep) {
    RecordingScene* scene = StartWith("A");
    scene->endWithNull = true;
    const uint32_t before = GetTickCount();
    EXPECT_FALSE(RunFramePass());
    EXPECT_EQ(CallLog(), (Log{"update A", "draw A", "present", "destroy A"}));
    EXPECT_EQ(CurrentScene, nullptr);
    EXPECT_EQ(GetTickCount(), before);
}

TEST_F(FrameLoopTest, NoSceneShowsTheBoxAndEndsTheLoop) {
    EXPECT_FALSE(RunFramePass());
    EXPECT_EQ(boxes_.Shown(), (std::vector<std::string>{"エラー報告: SceneがNULL"}));
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(FrameLoopTest, SnapshotComesBeforeTheUpdate) {
    class KeyWatcher : public Scenes {
    public:
        bool sawPressed = false;
        Scenes* update(Scenes*) override {
            sawPressed = KeyPressed('Z');
            return this;
        }
        void draw() override {}
    };
    auto* scene = new KeyWatcher();
    CurrentScene = scene;
    uint8_t keys[KeyboardStateSize] = {};
    keys['Z'] = KeyDownBit;
    UseScriptedKeyboard(keys);
    ASSERT_TRUE(RunFrame());
    EXPECT_TRUE(scene->sawPressed);
    ASSERT_TRUE(RunFrame());
    EXPECT_FALSE(scene->sawPressed);
}

// The loop's window procedure needs a real window; SDL's dummy driver gives one without a display.
class LoopWindowTest : public FrameLoopTest {
protected:
    void SetUp() override {
        FrameLoopTest::SetUp();
        RegisterWindowClass("FloewardLoopTest", PlainWindowProc);
        MainWindow = CreateGameWindow("FloewardLoopTest", "Floeward", ScreenWidth, ScreenHeight);
        ASSERT_NE(MainWindow, nullptr) << OsLastError();
        SetWindowProc(MainWindow, LoopWindowProc);
        DrainQueue();
        CallLog().clear();
    }
    void TearDown() override {
        if (MainWindow != nullptr) {
            SetWindowProc(MainWindow, PlainWindowProc);
            DestroyWindow(MainWindow);
            DrainQueue();
            MainWindow = nullptr;
        }
        FrameLoopTest::TearDown();
    }
};

TEST_F(LoopWindowTest, PaintPresentsAgainWithoutAFrame) {
    StartWith("A");
    ASSERT_TRUE(PostMessage(MainWindow, WM_PAINT, 0, 0));
    EXPECT_TRUE(RunFramePass());
    EXPECT_EQ(CallLog(), (Log{"present"}));
}

TEST_F(LoopWindowTest, CloseEndsTheLoopAtTheQuitMessageWithNoFurtherFrame) {
    RecordingScene* scene = StartWith("A");
    RunFirstFrame();
    ASSERT_TRUE(PostMessage(MainWindow, WM_CLOSE, 0, 0));
    AdvanceScriptedClock(500);
    EXPECT_TRUE(RunFramePass());  // WM_CLOSE: the window goes, WM_QUIT is posted
    EXPECT_FALSE(RunFramePass());  // WM_QUIT ends the loop
    EXPECT_EQ(UpdatesLogged(), 0);
    EXPECT_EQ(CurrentScene, scene);
    MainWindow = nullptr;
}

}  // namespace
