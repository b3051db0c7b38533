#pragma once
// Time as the desktop gives it: a millisecond tick count, a high-resolution counter and Sleep.

#include <cstdint>

uint32_t GetTickCount();
bool QueryPerformanceFrequency(int64_t* frequency);
bool QueryPerformanceCounter(int64_t* counter);
void Sleep(uint32_t milliseconds);

// Tests and recorded runs replace real time with a scripted clock that starts at `startMillis`; in that mode
// Sleep only advances the scripted clock, so a run repeats exactly and instantly.
void UseScriptedClock(uint32_t startMillis);
void AdvanceScriptedClock(uint32_t milliseconds);
void UseRealClock();
