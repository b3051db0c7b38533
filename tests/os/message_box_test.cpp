#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/message_box.h"
#include "tests/os/window_probe.h"

namespace {

std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}

void RecordBox(const char* text, const char* caption) {
    Shown().push_back(std::string(caption) + "|" + text);
}

}  // namespace

TEST(MessageBox, ObserverSeesTextAndCaptionAndTheAnswerIsOk) {
    Shown().clear();
    ObserveMessageBoxes(RecordBox);
    EXPECT_EQ(MessageBoxA(nullptr, "SceneがNULL", "エラー報告", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    ObserveMessageBoxes(nullptr);

    EXPECT_EQ(Shown(), (std::vector<std::string>{"エラー報告|SceneがNULL", "|"}));
}

TEST(MessageBox, WithoutADisplayTheBoxIsOneLineOnStderr) {
    ObserveMessageBoxes(nullptr);
    // However the program was started, no box may pop up on a real screen here.
    const ScopedVariable driver("SDL_VIDEODRIVER", "dummy");
    ::testing::internal::CaptureStderr();
    const int answer = MessageBoxA(nullptr, "ChildSceneが\nNULL", "エラー報告", MB_OK);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(printed, "エラー報告: ChildSceneが NULL\n");
}
