// The timer module: the resolution count, the checks every event call shares,
// the test hooks, and the back end (sdl or headless) that runs the events.
#include "platform/timers/timers.h"

#include "platform/backend.h"
#include "platform/timers/timers_backend.h"
#include "platform/timers/timers_testing.h"

// Resolution requests and the test hooks belong to the game thread.
static int32_t g_periods_in_force = 0;
static int32_t g_period_failure = 0;
static int32_t g_event_failures = 0;
static void (*g_call_listener)(const char*, uint32_t) = nullptr;

static const TimerBackend& Backend() {
  static const TimerBackend& backend = PlatformHeadless() ? HeadlessTimerBackend() : SdlTimerBackend();
  return backend;
}

static void Heard(const char* call, uint32_t value) {
  if (g_call_listener != nullptr) g_call_listener(call, value);
}

static bool PeriodInRange(uint32_t period_ms) { return period_ms >= 1 && period_ms <= 1000; }

uint32_t timeBeginPeriod(uint32_t period_ms) {
  Heard("timeBeginPeriod", period_ms);
  if (g_period_failure != 0 || !PeriodInRange(period_ms)) return TIMERR_NOCANDO;
  ++g_periods_in_force;
  return TIMERR_NOERROR;
}

uint32_t timeEndPeriod(uint32_t period_ms) {
  Heard("timeEndPeriod", period_ms);
  if (g_periods_in_force == 0 || !PeriodInRange(period_ms)) return TIMERR_NOCANDO;
  --g_periods_in_force;
  return TIMERR_NOERROR;
}

uint32_t timeSetEvent(uint32_t delay_ms, uint32_t, TimerEventProc proc, uintptr_t user, uint32_t kind) {
  Heard("timeSetEvent", delay_ms);
  if (proc == nullptr || delay_ms > TIMER_MAX_DELAY_MS) return 0;
  if (g_event_failures > 0) {
    --g_event_failures;
    return 0;
  }
  // A period of 0 would fire without end on one move of the clock.
  uint32_t period_ms = kind == TIME_PERIODIC ? (delay_ms > 0 ? delay_ms : 1) : 0;
  return Backend().set_event(delay_ms, period_ms, proc, user);
}

uint32_t timeKillEvent(uint32_t timer_id) {
  Heard("timeKillEvent", timer_id);
  if (timer_id == 0) return TIMERR_NOCANDO;
  return Backend().kill_event(timer_id) ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

uint32_t NextTimerEventId(uint32_t last, bool (*in_use)(uint32_t id)) {
  // Ids are not reused soon, so that a late event of a killed timer matches nothing.
  uint32_t id = last;
  do {
    ++id;
  } while (id == 0 || in_use(id));
  return id;
}

void SetTimerPeriodFailure(int32_t fail) { g_period_failure = fail; }

void FailNextTimerEvents(int32_t count) { g_event_failures = count > 0 ? count : 0; }

void SetTimerCallListener(void (*listener)(const char* call, uint32_t value)) { g_call_listener = listener; }
