#include "os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using RealClock = std::chrono::steady_clock;

// The counter ticks in nanoseconds in both modes, so its frequency never changes under a caller.
constexpr int64_t CounterFrequency = 1'000'000'000;
constexpr int64_t CounterTicksPerMilli = CounterFrequency / 1000;

// The arbitrary start of real time: the first reading of the program.
const RealClock::time_point RealStart = RealClock::now();

// The scripted clock keeps 64 bits of milliseconds, so the counter goes on smoothly where the tick count wraps.
std::atomic<bool> Scripted{false};
std::atomic<uint64_t> ScriptedMillis{0};

int64_t NanosSinceStart() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(RealClock::now() - RealStart).count();
}

}  // namespace

uint32_t GetTickCount() {
    if (Scripted) return static_cast<uint32_t>(ScriptedMillis.load());
    return static_cast<uint32_t>(NanosSinceStart() / CounterTicksPerMilli);
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    if (frequency == nullptr) return false;
    *frequency = CounterFrequency;
    return true;
}

bool QueryPerformanceCounter(int64_t* counter) {
    if (counter == nullptr) return false;
    *counter = Scripted ? static_cast<int64_t>(ScriptedMillis.load()) * CounterTicksPerMilli : NanosSinceStart();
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
