/*
 * Serves time and sleep requests from the system's clocks or from the virtual clock, asking
 * PlatformHeadless on each call which one applies.
 */
#include "platform/timers/clock.h"

#include <time.h>

#include <cerrno>

#include "platform/backend.h"
#include "platform/headless.h"

uint32_t timeGetTime() {
  if (PlatformHeadless()) return VirtualClockRead();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Unsigned arithmetic: the millisecond count wraps at 2^32 as the game expects.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SleepMs(uint32_t ms) {
  if (PlatformHeadless()) {
    AdvanceVirtualClock(ms);
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
  // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only for
  // the rest; any other error ends the wait.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void GetTimeOfDay(int32_t utc, int32_t* hour, int32_t* minute, int32_t* second) {
  int32_t h = 0, m = 0, s = 0;
  if (PlatformHeadless()) {
    uint32_t secs = VirtualClockRead() / 1000u;
    h = static_cast<int32_t>((secs / 3600u) % 24u);
    m = static_cast<int32_t>((secs / 60u) % 60u);
    s = static_cast<int32_t>(secs % 60u);
  } else {
    time_t now = time(nullptr);
    tm parts{};
    // If the conversion fails, the time stays at 0:00:00.
    if ((utc ? gmtime_r(&now, &parts) : localtime_r(&now, &parts)) != nullptr) {
      h = parts.tm_hour;
      m = parts.tm_min;
      s = parts.tm_sec;
    }
  }
  // Callers may pass null for the parts they do not need.
  if (hour) *hour = h;
  if (minute) *minute = m;
  if (second) *second = s;
}
