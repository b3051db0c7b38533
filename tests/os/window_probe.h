#pragma once
// Shared by the os tests: window procedures that record what reaches them, and a window made on SDL's dummy
// video driver (which makes windows without a display).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/messages.h"
#include "os/window.h"
#include "tests/support/os_state.h"

struct ProcedureCall {
    char procedure;  // 'A' or 'B': which recording procedure was called
    WindowHandle window;
    unsigned message;
    WParam wParam;
    LParam lParam;
};

inline std::vector<ProcedureCall>& RecordedCalls() {
    static std::vector<ProcedureCall> calls;
    return calls;
}

// Records the call and leaves the rest to DefWindowProc, as the game's procedures do.
inline LResult RecordingProcA(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    RecordedCalls().push_back({'A', window, message, wParam, lParam});
    return DefWindowProc(window, message, wParam, lParam);
}

inline LResult RecordingProcB(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    RecordedCalls().push_back({'B', window, message, wParam, lParam});
    return DefWindowProc(window, message, wParam, lParam);
}

inline std::vector<unsigned> MessageKinds(const std::vector<Message>& messages) {
    std::vector<unsigned> kinds;
    for (const Message& message : messages) kinds.push_back(message.message);
    return kinds;
}

// A class named after the running test (class names are registered once per program) and a window of it
// with RecordingProcA, on the dummy driver however the tests were started; the queue and the record start empty.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        className_ = std::string("Os") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(RegisterWindowClass(className_.c_str(), RecordingProcA));
        window_ = CreateGameWindow(className_.c_str(), "Floeward", 1000, 800);
        ASSERT_NE(window_, nullptr) << OsLastError();
        DrainQueue();
        RecordedCalls().clear();
    }

    void TearDown() override {
        if (IsOpen()) DestroyWindow(window_);
        DrainQueue();
        RecordedCalls().clear();
    }

    bool IsOpen() const {
        int width = 0;
        int height = 0;
        return GetClientSize(window_, &width, &height);
    }

    const ScopedVariable driver_{"SDL_VIDEODRIVER", "dummy"};
    std::string className_;
    WindowHandle window_ = nullptr;
};
