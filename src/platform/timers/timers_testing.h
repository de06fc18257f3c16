// Test hooks of the multimedia timers: failures on demand and a listener of the calls.
#pragma once

#include <cstdint>

// 1 makes every timeBeginPeriod fail, 0 ends that.
void SetTimerPeriodFailure(int32_t fail);
// the next `count` timeSetEvent calls fail and return 0.
void FailNextTimerEvents(int32_t count);
// `listener` hears each call of the four functions above, by name,
// with its first argument (null: none).
void SetTimerCallListener(void (*listener)(const char* call, uint32_t value));
