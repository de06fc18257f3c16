#include "core/timers.h"

#include "core/debuglog.h"
#include "platform/timers/timers.h"

TimerSlot TimerSlots[TIMER_SLOT_COUNT];

int32_t InitTimers() {
  if (timeBeginPeriod(TIMER_RESOLUTION_MS) != TIMERR_NOERROR) {
    WriteDebugLog("<* Init Timers failed *>");
    return 0;
  }
  return 1;
}

void ShutdownTimers() {
  for (int32_t slot = 0; slot < TIMER_SLOT_COUNT; ++slot) RemoveTimer(slot);
  timeEndPeriod(TIMER_RESOLUTION_MS);
}

int32_t AddTimer(int32_t delayMs, int32_t kind, TimerCallback callback) {
  for (int32_t slot = 0; slot < TIMER_SLOT_COUNT; ++slot) {
    TimerSlot& s = TimerSlots[slot];
    if (s.id.load(std::memory_order_acquire) != 0) continue;
    // The callback goes in first: an event that finds the id finds its callback.
    s.callback.store(callback, std::memory_order_release);
    uint32_t id = timeSetEvent(static_cast<uint32_t>(delayMs), TIMER_RESOLUTION_MS, DispatchTimerEvent, 0,
                               static_cast<uint32_t>(kind));
    if (id != 0) {
      s.id.store(id, std::memory_order_release);
      return slot;
    }
    s.callback.store(nullptr, std::memory_order_release);
  }
  return -1;
}

void RemoveTimer(int32_t slot) {
  if (slot < 0 || slot >= TIMER_SLOT_COUNT) return;
  TimerSlot& s = TimerSlots[slot];
  uint32_t id = s.id.load(std::memory_order_acquire);
  if (id == 0) return;
  timeKillEvent(id);
  // A late event that read the id before it went finds the callback or null;
  // either is harmless, since callbacks only store into static atomics.
  s.id.store(0, std::memory_order_release);
  s.callback.store(nullptr, std::memory_order_release);
}

void DispatchTimerEvent(uint32_t timer_id, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
  if (timer_id == 0) return;
  for (TimerSlot& s : TimerSlots) {
    if (s.id.load(std::memory_order_acquire) != timer_id) continue;
    TimerCallback callback = s.callback.load(std::memory_order_acquire);
    if (callback != nullptr) callback();
    return;
  }
}
