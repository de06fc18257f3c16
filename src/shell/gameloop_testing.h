// Test hooks of the game loop: the clock it reads, how it waits, and the tick it runs.
#pragma once

#include <cstdint>

// The clock the frame timer reads and how it waits: timeGetTime and SleepMs
// unless a test sets its own.
extern uint32_t (*GameClock)();
extern void (*GameSleep)(uint32_t ms);
// The logic tick a pass runs: UpdateGameTick unless a test wraps it.
extern void (*GameTickFunction)();
