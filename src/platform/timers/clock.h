// The millisecond clock and sleeping.
//
// sdl: the system's monotonic clock. headless: a virtual clock that starts at 0
// and moves by itself (on every read, every sleep and every message pump), so
// that no wait can hang and a run goes as fast as the CPU allows.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t timeGetTime();

// Waits `ms` milliseconds (headless: moves the virtual clock on by `ms`).
void SleepMs(uint32_t ms);

// Headless: moves the virtual clock on by `ms`; sdl: nothing.
void AdvanceVirtualClock(uint32_t ms);

// The time of day (utc 1: UTC, 0: local time). headless: the virtual clock read as
// the time since midnight, so that runs stay repeatable.
void GetTimeOfDay(int32_t utc, int32_t* hour, int32_t* minute, int32_t* second);
