// Headless timers: events with deadlines on the virtual clock, fired on the
// game thread from the clock's listener each time the clock moves past them.
#include <array>
#include <cstddef>

#include "platform/headless.h"
#include "platform/timers/clock.h"
#include "platform/timers/clock_testing.h"
#include "platform/timers/timers_backend.h"

struct VirtualEvent {
  uint32_t id;  // 0: free entry
  uint32_t due_ms;
  uint32_t period_ms;  // 0: one-shot
  TimerEventProc proc;
  uintptr_t user;
};

// Far more than the game ever runs at once.
static constexpr std::size_t MAX_VIRTUAL_EVENTS = 16;
// A periodic event catches up at most this many periods on one move of the
// clock; after that it starts afresh from the new time.
static constexpr int32_t MAX_CATCH_UP = 1000;

static std::array<VirtualEvent, MAX_VIRTUAL_EVENTS> g_events{};
static uint32_t g_last_id = 0;

// Times wrap at 2^32: a deadline is due when it lies no more than 2^31 ms behind.
static bool IsDue(uint32_t due_ms, uint32_t now_ms) { return static_cast<int32_t>(now_ms - due_ms) >= 0; }
static bool IsEarlier(uint32_t a_ms, uint32_t b_ms) { return static_cast<int32_t>(a_ms - b_ms) < 0; }

static VirtualEvent* FindEvent(uint32_t id) {
  for (VirtualEvent& e : g_events)
    if (e.id == id) return &e;
  return nullptr;
}

static bool IdInUse(uint32_t id) { return FindEvent(id) != nullptr; }

// The due event with the earliest deadline; on equal deadlines the one that
// has waited in the table longest (the lower entry).
static VirtualEvent* EarliestDue(uint32_t now_ms) {
  VirtualEvent* best = nullptr;
  for (VirtualEvent& e : g_events) {
    if (e.id == 0 || !IsDue(e.due_ms, now_ms)) continue;
    if (best == nullptr || IsEarlier(e.due_ms, best->due_ms)) best = &e;
  }
  return best;
}

static void OnClockMoved(uint32_t now_ms) {
  // A procedure may set or kill events: the table is searched afresh after each call.
  std::array<int32_t, MAX_VIRTUAL_EVENTS> fired{};
  while (VirtualEvent* e = EarliestDue(now_ms)) {
    VirtualEvent event = *e;
    std::size_t index = static_cast<std::size_t>(e - g_events.data());
    if (event.period_ms == 0) {
      *e = VirtualEvent{};
    } else if (++fired[index] >= MAX_CATCH_UP) {
      e->due_ms = now_ms + event.period_ms;
    } else {
      e->due_ms += event.period_ms;
    }
    event.proc(event.id, 0, event.user, 0, 0);
  }
}

static uint32_t SetEvent(uint32_t delay_ms, uint32_t period_ms, TimerEventProc proc, uintptr_t user) {
  VirtualEvent* slot = FindEvent(0);
  if (slot == nullptr) return 0;
  // The clock has one listener; taking it again here undoes a test's own.
  SetVirtualClockListener(OnClockMoved);
  g_last_id = NextTimerEventId(g_last_id, IdInUse);
  *slot = VirtualEvent{g_last_id, VirtualClockNow() + delay_ms, period_ms, proc, user};
  return slot->id;
}

static int KillEvent(uint32_t id) {
  VirtualEvent* e = FindEvent(id);
  if (e == nullptr) return 0;
  *e = VirtualEvent{};
  return 1;
}

const TimerBackend& HeadlessTimerBackend() {
  static const TimerBackend backend = {SetEvent, KillEvent};
  return backend;
}
