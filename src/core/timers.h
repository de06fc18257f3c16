// Multimedia timers: four slots of one-shot or periodic callbacks at 5 ms resolution.
//
// The callbacks run on the timer thread (headless: on the game thread, when the
// virtual clock passes their deadline). A callback only stores into a
// std::atomic that the game thread polls. Slots are added and removed by the
// game thread only; the timer thread only reads them.
#pragma once

#include <atomic>
#include <cstdint>

using TimerCallback = void (*)();

// Timer event kinds.
enum : int32_t {
  TIMER_ONE_SHOT = 0,
  TIMER_PERIODIC = 1,
};

constexpr int32_t TIMER_SLOT_COUNT = 4;
constexpr uint32_t TIMER_RESOLUTION_MS = 5;

struct TimerSlot {
  std::atomic<uint32_t> id;             // the timer's id; 0 = free slot
  std::atomic<TimerCallback> callback;  // stored before the id, cleared after it
};

extern TimerSlot TimerSlots[TIMER_SLOT_COUNT];

// Sets the 5 ms resolution; 1, or 0 with "<* Init Timers failed *>" in the log.
int32_t InitTimers();
// Removes every timer and restores the resolution; harmless when never started.
void ShutdownTimers();
// Takes the first free slot; the slot 0..3, or -1 when every slot is busy or
// every attempt failed. A one-shot timer keeps its slot after it fired, until
// its owner removes it.
int32_t AddTimer(int32_t delayMs, int32_t kind, TimerCallback callback);
// Kills the slot's timer and frees the slot; a free slot (or no slot) is left alone.
void RemoveTimer(int32_t slot);
// The timers' event procedure: calls the callback of the slot holding the id;
// an id that no slot holds (a timer removed while its event was on its way) is ignored.
void DispatchTimerEvent(uint32_t timer_id, uint32_t message, uintptr_t user, uintptr_t reserved1,
                        uintptr_t reserved2);
