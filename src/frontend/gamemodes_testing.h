// Test hooks of the play sequence: the calls RunGame makes for each game and
// for its replay exits, so that a test can stand in for them and record them.
#pragma once

#include <cstdint>

// StartGame, EndGame, RunGameFrame, SaveReplaySlot and LoadReplaySlot unless a
// test sets its own.
extern int32_t (*StartGameFunction)();
extern void (*EndGameFunction)();
extern void (*GameFrameFunction)();
extern int32_t (*SaveReplaySlotFunction)(int32_t slot, const char* name);
extern int32_t (*LoadReplaySlotFunction)(int32_t slot);
