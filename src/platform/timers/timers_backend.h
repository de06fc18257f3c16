// Inside the platform layer: what a back end does for the timer module.
#pragma once

#include <cstdint>

#include "platform/timers/timers.h"

struct TimerBackend {
  // Starts an event after `delay_ms`, then every `period_ms` (0: once); its id, or 0.
  uint32_t (*set_event)(uint32_t delay_ms, uint32_t period_ms, TimerEventProc proc, uintptr_t user);
  // Stops the event; 1 when it existed.
  int (*kill_event)(uint32_t timer_id);
};

const TimerBackend& SdlTimerBackend();
const TimerBackend& HeadlessTimerBackend();

// The next event id after `last` that `in_use` does not claim; never 0.
uint32_t NextTimerEventId(uint32_t last, bool (*in_use)(uint32_t id));
