#pragma once
// Polls `done` until it holds or `seconds` pass, on a busy machine too (a run's check takes seconds, and far
// longer under the sanitizers).

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitFor(const std::function<bool()>& done, int seconds = 120) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
