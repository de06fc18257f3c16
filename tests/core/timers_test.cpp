// The multimedia timers: the four slots, the start-up and shutdown calls, the
// dispatch, and the events firing under the virtual clock. Every test drives the
// clock itself; nothing waits on real time. The last tests run the real timer
// thread and only check the order of what happens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/timers.h"
#include "platform/timers/clock.h"
#include "platform/timers/clock_testing.h"
#include "platform/timers/timers.h"
#include "platform/timers/timers_backend.h"
#include "platform/timers/timers_testing.h"
#include "platform/window/window.h"
#include "support/testing.h"

namespace {

using Call = std::pair<std::string, uint32_t>;
std::vector<Call> g_calls;
void HearCall(const char* call, uint32_t value) { g_calls.emplace_back(call, value); }

// What the callbacks did, in order ('a' or 'b').
std::string g_fired;
std::atomic<int32_t> g_a_count{0};
void FireA() {
  g_a_count.fetch_add(1);
  g_fired += 'a';
}
void FireB() { g_fired += 'b'; }

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    SetVirtualClockStep(0);  // the clock moves only when a test moves it
    SetTimerCallListener(HearCall);
  }
  void TearDown() override { SetTimerCallListener(nullptr); }

  static int CallsNamed(const char* name) {
    int n = 0;
    for (const Call& c : g_calls) n += c.first == name;
    return n;
  }
  // Adds a timer on FireA and moves the clock to its first deadline: it must
  // fire there, and not a millisecond before.
  static int32_t AddAndReachFirstDeadline(int32_t delay, int32_t kind) {
    int32_t slot = AddTimer(delay, kind, FireA);
    EXPECT_EQ(slot, 0);
    AdvanceVirtualClock(static_cast<uint32_t>(delay) - 1);
    EXPECT_EQ(g_a_count.load(), 0);
    AdvanceVirtualClock(1);
    EXPECT_EQ(g_a_count.load(), 1);
    return slot;
  }
  static bool SlotFree(int32_t slot) {
    return TimerSlots[slot].id.load() == 0 && TimerSlots[slot].callback.load() == nullptr;
  }
};

TEST_F(Timers, InitAsksForFiveMillisecondsAndAFailureIsLogged) {
  EXPECT_EQ(InitTimers(), 1);
  EXPECT_EQ(g_calls, (std::vector<Call>{{"timeBeginPeriod", 5}}));
  EXPECT_FALSE(testing_support::FileExists("debug.log"));

  SetTimerPeriodFailure(1);
  EXPECT_EQ(InitTimers(), 0);
  std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  EXPECT_EQ(std::string(log.begin(), log.end()), "<* Init Timers failed *>\n");
}

TEST_F(Timers, FourAddsTakeSlotsZeroToThreeAndAFifthGetsNone) {
  for (int32_t slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(AddTimer(1000 + slot, TIMER_PERIODIC, FireA), slot);
    EXPECT_NE(TimerSlots[slot].id.load(), 0u);
    EXPECT_EQ(TimerSlots[slot].callback.load(), FireA);
  }
  EXPECT_EQ(AddTimer(1000, TIMER_ONE_SHOT, FireB), -1);
  EXPECT_EQ(CallsNamed("timeSetEvent"), 4) << "a full table starts no timer";
  // Every slot got its own timer.
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = i + 1; j < 4; ++j) EXPECT_NE(TimerSlots[i].id.load(), TimerSlots[j].id.load());
  // A freed slot is taken again first.
  RemoveTimer(2);
  EXPECT_EQ(AddTimer(1000, TIMER_ONE_SHOT, FireB), 2);
}

TEST_F(Timers, AFailedStartLeavesTheSlotFreeAndTriesTheNext) {
  FailNextTimerEvents(1);
  EXPECT_EQ(AddTimer(1000, TIMER_PERIODIC, FireA), 1);
  EXPECT_TRUE(SlotFree(0));
  EXPECT_EQ(CallsNamed("timeSetEvent"), 2);
  EXPECT_EQ(AddTimer(1000, TIMER_PERIODIC, FireB), 0);

  // When every attempt fails, nothing is held.
  FailNextTimerEvents(2);
  EXPECT_EQ(AddTimer(1000, TIMER_PERIODIC, FireA), -1);
  EXPECT_TRUE(SlotFree(2));
  EXPECT_TRUE(SlotFree(3));
  // A delay the timers cannot take fails the same way.
  EXPECT_EQ(AddTimer(-1, TIMER_ONE_SHOT, FireA), -1);
  EXPECT_TRUE(SlotFree(2));
}

TEST_F(Timers, RemoveKillsOnlyHeldSlotsAndShutdownThenEndsThePeriod) {
  ASSERT_EQ(InitTimers(), 1);
  ASSERT_EQ(AddTimer(1000, TIMER_PERIODIC, FireA), 0);
  ASSERT_EQ(AddTimer(2000, TIMER_ONE_SHOT, FireB), 1);
  ASSERT_EQ(AddTimer(3000, TIMER_ONE_SHOT, FireB), 2);
  RemoveTimer(0);
  uint32_t id1 = TimerSlots[1].id.load();
  g_calls.clear();

  for (int32_t slot : {0, -1, 4, 1000}) RemoveTimer(slot);
  EXPECT_TRUE(g_calls.empty()) << "a free slot or no slot makes no kill call";

  uint32_t id2 = TimerSlots[2].id.load();
  ShutdownTimers();
  EXPECT_EQ(g_calls, (std::vector<Call>{{"timeKillEvent", id1}, {"timeKillEvent", id2}, {"timeEndPeriod", 5}}));
  for (int32_t slot = 0; slot < 4; ++slot) EXPECT_TRUE(SlotFree(slot)) << slot;

  // Without timers, shutdown only restores the resolution.
  g_calls.clear();
  ShutdownTimers();
  EXPECT_EQ(g_calls, (std::vector<Call>{{"timeEndPeriod", 5}}));
}

TEST_F(Timers, DispatchCallsTheSlotOfItsIdAndIgnoresAnyOtherId) {
  ASSERT_EQ(AddTimer(1000, TIMER_PERIODIC, FireA), 0);
  ASSERT_EQ(AddTimer(1000, TIMER_PERIODIC, FireB), 1);
  uint32_t a = TimerSlots[0].id.load(), b = TimerSlots[1].id.load();
  for (uint32_t unknown : {0u, a + b + 1, 0xFFFFFFFFu}) DispatchTimerEvent(unknown, 0, 0, 0, 0);
  EXPECT_EQ(g_fired, "");
  DispatchTimerEvent(b, 0, 0, 0, 0);
  DispatchTimerEvent(a, 0, 0, 0, 0);
  EXPECT_EQ(g_fired, "ba");
  // An event of a removed timer, arriving late, finds no slot.
  RemoveTimer(0);
  DispatchTimerEvent(a, 0, 0, 0, 0);
  EXPECT_EQ(g_fired, "ba");
}

TEST_F(Timers, AOneShotFiresOnceAtItsDeadlineAndKeepsItsSlot) {
  int32_t slot = AddAndReachFirstDeadline(3000, TIMER_ONE_SHOT);
  ASSERT_EQ(slot, 0);
  AdvanceVirtualClock(10000);
  SleepMs(10000);
  EXPECT_EQ(g_a_count.load(), 1);
  // The slot stays taken until its owner removes it.
  EXPECT_NE(TimerSlots[slot].id.load(), 0u);
  EXPECT_EQ(AddTimer(1000, TIMER_ONE_SHOT, FireB), 1);
  g_calls.clear();
  RemoveTimer(slot);
  EXPECT_EQ(CallsNamed("timeKillEvent"), 1);
  EXPECT_TRUE(SlotFree(slot));
}

TEST_F(Timers, APeriodicTimerFiresEveryPeriodThenStopsAfterRemove) {
  SetVirtualClock(0xFFFFFE00u);  // its deadlines cross the clock's wrap
  int32_t slot = AddAndReachFirstDeadline(1000, TIMER_PERIODIC);
  ASSERT_EQ(slot, 0);
  AdvanceVirtualClock(2500);  // past the deadlines at 2000 and 3000
  EXPECT_EQ(g_a_count.load(), 3);
  for (int i = 0; i < 500; ++i) AdvanceVirtualClock(1);
  EXPECT_EQ(g_a_count.load(), 4);
  RemoveTimer(slot);
  AdvanceVirtualClock(5000);
  EXPECT_EQ(g_a_count.load(), 4);
}

TEST_F(Timers, OneMoveOfTheClockFiresEventsInDeadlineOrder) {
  ASSERT_EQ(AddTimer(500, TIMER_ONE_SHOT, FireA), 0);
  ASSERT_EQ(AddTimer(200, TIMER_PERIODIC, FireB), 1);
  AdvanceVirtualClock(1000);  // b at 200, 400, a at 500, b at 600, 800, 1000
  EXPECT_EQ(g_fired, "bbabbb");
}

TEST_F(Timers, ThePlatformRefusesWhatItCannotDo) {
  EXPECT_EQ(timeSetEvent(10, 5, nullptr, 0, TIME_ONESHOT), 0u);
  EXPECT_EQ(timeSetEvent(TIMER_MAX_DELAY_MS + 1, 5, DispatchTimerEvent, 0, TIME_ONESHOT), 0u);
  EXPECT_EQ(timeKillEvent(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeKillEvent(12345), TIMERR_NOCANDO);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOCANDO) << "no period in force";
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(5), TIMERR_NOCANDO);
  uint32_t id = timeSetEvent(TIMER_MAX_DELAY_MS, 5, DispatchTimerEvent, 0, TIME_PERIODIC);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
}

// --- the timer thread of the sdl back end -----------------------------------------

void CountEvent(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
  reinterpret_cast<std::atomic<int32_t>*>(user)->fetch_add(1);
}

void WaitUntilAtLeast(const std::atomic<int32_t>& count, int32_t n) {
  while (count.load() < n) std::this_thread::yield();
}

TEST(TimerThread, EventsRunOnTheThreadAndNoneRunsAfterTheKill) {
  const TimerBackend& thread = SdlTimerBackend();
  std::atomic<int32_t> periodic{0}, once{0};
  uint32_t id = thread.set_event(1, 1, CountEvent, reinterpret_cast<uintptr_t>(&periodic));
  ASSERT_NE(id, 0u);
  WaitUntilAtLeast(periodic, 3);
  EXPECT_EQ(thread.kill_event(id), 1);
  int32_t at_kill = periodic.load();

  // The thread runs its events one after the other in deadline order: once the
  // later one-shot has run, a periodic event still alive would have run again.
  uint32_t marker = thread.set_event(5, 0, CountEvent, reinterpret_cast<uintptr_t>(&once));
  ASSERT_NE(marker, 0u);
  EXPECT_NE(marker, id);
  WaitUntilAtLeast(once, 1);
  EXPECT_EQ(periodic.load(), at_kill);
  EXPECT_EQ(thread.kill_event(marker), 0) << "a fired one-shot is gone";
  EXPECT_EQ(thread.kill_event(id), 0);
  EXPECT_EQ(once.load(), 1);
}

// A crash while an event's procedure runs: the crash stops the timers, and the
// kill must not wait for a procedure that, here, returns only once the kill has.
std::atomic<int32_t> g_procedure_running{0}, g_crash_kill_done{0};
uint32_t g_crash_event = 0;

void HoldUntilTheCrashKillReturns(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
  g_procedure_running.store(1);
  while (g_crash_kill_done.load() == 0) std::this_thread::yield();
}

int32_t KillTimerInCrash(FatalSignalInfo*) {
  const int found = SdlTimerBackend().kill_event(g_crash_event);
  g_crash_kill_done.store(1);
  char line[32];
  const int n = std::snprintf(line, sizeof line, "kill returned %d\n", found);
  if (::write(2, line, static_cast<size_t>(n)) < 0) return 1;
  return 1;
}

TEST(TimerThreadDeathTest, TheCrashKillsAnEventWithoutWaitingForItsProcedure) {
  EXPECT_EXIT(
      {
        // Only a watchdog: a kill that waited would hang here for ever.
        ::alarm(30);
        g_crash_event = SdlTimerBackend().set_event(0, 1000, HoldUntilTheCrashKillReturns, 0);
        while (g_procedure_running.load() == 0) std::this_thread::yield();
        SetUnhandledExceptionFilter(KillTimerInCrash);
        ::raise(SIGABRT);
      },
      ::testing::KilledBySignal(SIGABRT), "kill returned 1");
}

}  // namespace
