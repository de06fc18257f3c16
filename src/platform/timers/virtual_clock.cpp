// The headless clock: virtual milliseconds that move by themselves, so that
// every wait the game does ends after a bounded number of reads or sleeps.
#include <atomic>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/timers/clock.h"
#include "platform/timers/clock_testing.h"

static std::atomic<uint32_t> g_now{0};
static std::atomic<uint32_t> g_step{1};
static void (*g_listener)(uint32_t) = nullptr;
static bool g_in_listener = false;

static void Notify(uint32_t now) {
  // A listener that reads the clock itself must not be called again from inside.
  if (g_listener == nullptr || g_in_listener) return;
  g_in_listener = true;
  g_listener(now);
  g_in_listener = false;
}

uint32_t VirtualClockNow() { return g_now.load(); }

uint32_t VirtualClockRead() {
  uint32_t now = g_now.load();
  uint32_t step = g_step.load();
  if (step != 0) AdvanceVirtualClock(step);
  return now;
}

void SetVirtualClockListener(void (*listener)(uint32_t now_ms)) { g_listener = listener; }

void AdvanceVirtualClock(uint32_t ms) {
  if (!PlatformHeadless()) return;
  uint32_t now = g_now.fetch_add(ms) + ms;
  if (ms != 0) Notify(now);
}

void SetVirtualClock(uint32_t now_ms) {
  g_now.store(now_ms);
  Notify(now_ms);
}

void SetVirtualClockStep(uint32_t ms_per_read) { g_step.store(ms_per_read); }
