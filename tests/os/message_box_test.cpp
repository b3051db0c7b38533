/*
 * Checks where a MessageBoxA call goes when no real box may open: into a MessageBoxRecorder as
 * "caption: text", or to stderr in the same form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/message_box.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/os_state.h"

TEST(MessageBox, AnObservedBoxIsOnlyRecorded) {
    const MessageBoxRecorder boxes;
    ::testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "SceneがNULL", "エラー報告", MB_OK);
    MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // Null text and caption count as empty, which leaves only the separator ": ".
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{"エラー報告: SceneがNULL", ": "}));
    EXPECT_EQ(printed, "");
}

TEST(MessageBox, WithoutADisplayTheBoxIsOneLineOnStderr) {
    ObserveMessageBoxes(nullptr);
    // However the program was started, no box may pop up on a real screen here.
    const ScopedVariable driver("SDL_VIDEODRIVER", "dummy");
    ::testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "ChildSceneが\nNULL", "エラー報告", MB_OK);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // The line break inside the text became a space, which keeps the report to one line.
    EXPECT_EQ(printed, "エラー報告: ChildSceneが NULL\n");
}
