// The real timers: one thread that sleeps until the earliest deadline and
// calls the event's procedure there, concurrently with the game thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/timers/timers_backend.h"
#include "platform/window/window.h"

using TimerClock = std::chrono::steady_clock;

struct ThreadEvent {
  uint32_t id;
  TimerClock::time_point due;
  TimerClock::duration period;  // zero: one-shot
  TimerEventProc proc;
  uintptr_t user;
};

// A periodic event that falls this far behind (a stopped process, a debugger)
// starts afresh instead of firing a burst of late calls.
static constexpr std::chrono::milliseconds MAX_LATENESS{1000};

struct TimerThread {
  std::mutex lock;
  std::condition_variable changed;  // the table changed, or the thread must stop
  std::condition_variable returned;  // a procedure returned
  std::vector<ThreadEvent> events;
  uint32_t last_id = 0;
  uint32_t firing_id = 0;  // the event whose procedure runs now; 0 none
  bool stopping = false;
  std::thread thread;

  ~TimerThread() {
    // At exit: the thread must be gone before the table it reads.
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
  }
};

static TimerThread& Timers() {
  static TimerThread timers;
  return timers;
}

static std::vector<ThreadEvent>::iterator Earliest(std::vector<ThreadEvent>& events) {
  auto best = events.begin();
  for (auto it = events.begin(); it != events.end(); ++it)
    if (it->due < best->due) best = it;
  return best;
}

static void RunTimerThread() {
  TimerThread& t = Timers();
  std::unique_lock<std::mutex> hold(t.lock);
  while (!t.stopping) {
    if (t.events.empty()) {
      t.changed.wait(hold);
      continue;
    }
    auto next = Earliest(t.events);
    TimerClock::time_point now = TimerClock::now();
    if (next->due > now) {
      t.changed.wait_until(hold, next->due);
      continue;
    }
    ThreadEvent event = *next;
    if (event.period == TimerClock::duration::zero()) {
      t.events.erase(next);
    } else {
      next->due += event.period;
      if (now - next->due > MAX_LATENESS) next->due = now + event.period;
    }
    t.firing_id = event.id;
    hold.unlock();
    event.proc(event.id, 0, event.user, 0, 0);
    hold.lock();
    t.firing_id = 0;
    t.returned.notify_all();
  }
}

static bool IdInUse(uint32_t id) {
  TimerThread& t = Timers();
  if (id == t.firing_id) return true;
  for (const ThreadEvent& e : t.events)
    if (e.id == id) return true;
  return false;
}

static uint32_t SetEvent(uint32_t delay_ms, uint32_t period_ms, TimerEventProc proc, uintptr_t user) {
  TimerThread& t = Timers();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.thread.joinable()) {
    try {
      t.thread = std::thread(RunTimerThread);
    } catch (const std::system_error&) {
      return 0;  // no thread: the event cannot run
    }
  }
  t.last_id = NextTimerEventId(t.last_id, IdInUse);
  ThreadEvent event = {t.last_id, TimerClock::now() + std::chrono::milliseconds(delay_ms),
                       std::chrono::milliseconds(period_ms), proc, user};
  t.events.push_back(event);
  t.changed.notify_all();
  return event.id;
}

static int RemoveEvent(TimerThread& t, uint32_t id) {
  for (auto it = t.events.begin(); it != t.events.end(); ++it) {
    if (it->id == id) {
      t.events.erase(it);
      return 1;
    }
  }
  return 0;
}

// Inside the fatal filter: the table changes only if its lock is free at once,
// and nothing waits. The faulting thread may hold the lock itself, and a
// procedure that runs may never return; either would hang the crash instead of
// ending it. The timer thread finds the event gone when it next wakes.
static int KillEventInCrash(uint32_t id) {
  TimerThread& t = Timers();
  std::unique_lock<std::mutex> hold(t.lock, std::try_to_lock);
  return hold.owns_lock() ? RemoveEvent(t, id) : 0;
}

static int KillEvent(uint32_t id) {
  if (FatalFilterRunning()) return KillEventInCrash(id);
  TimerThread& t = Timers();
  std::unique_lock<std::mutex> hold(t.lock);
  const int found = RemoveEvent(t, id);
  t.changed.notify_all();
  // Once the kill returns, the event's procedure is not running and will not run again.
  if (std::this_thread::get_id() != t.thread.get_id()) t.returned.wait(hold, [&] { return t.firing_id != id; });
  return found;
}

const TimerBackend& SdlTimerBackend() {
  static const TimerBackend backend = {SetEvent, KillEvent};
  return backend;
}
