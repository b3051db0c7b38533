#include "os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using RealClock = std::chrono::steady_clock;

// The counter ticks in nanoseconds in both modes, so its frequency never changes under a caller.
constexpr int64_t CounterFrequency = 1'000'000'000;
constexpr int64_t CounterTicksPerMilli = CounterFrequency / 1000;

// The scripted clock keeps 64 bits of milliseconds, so the counter goes on smoothly where the tick count wraps.
std::atomic<bool> Scripted{false};
std::atomic<uint64_t> ScriptedMillis{0};

// Real time counts from the steady clock's start (on Linux, when the system started), as the desktop's tick
// count does: a program's first reading is already large, so a loop that starts from a last tick of 0 sees
// plenty of time gone by at once.
int64_t RealNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(RealClock::now().time_since_epoch()).count();
}

}  // namespace

uint32_t GetTickCount() {
    if (Scripted) return static_cast<uint32_t>(ScriptedMillis.load());
    return static_cast<uint32_t>(RealNanos() / CounterTicksPerMilli);
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    if (frequency == nullptr) return false;
    *frequency = CounterFrequency;
    return true;
}

bool QueryPerformanceCounter(int64_t* counter) {
    if (counter == nullptr) return false;
    *counter = Scripted ? static_cast<int64_t>(ScriptedMillis.load()) * CounterTicksPerMilli : RealNanos();
    return true;
}

void Sleep(uint32_t milliseconds) {
    if (Scripted) {
        ScriptedMillis += milliseconds;
        return;
    }
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void UseScriptedClock(uint32_t startMillis) {
    ScriptedMillis = startMillis;
    Scripted = true;
}

void AdvanceScriptedClock(uint32_t milliseconds) {
    ScriptedMillis += milliseconds;
}

void UseRealClock() {
    Scripted = false;
}
