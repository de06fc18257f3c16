// The platform's window layer under the headless back end: the message queue,
// the window events as messages, the virtual clock, boxes, the fatal filter.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/timers/clock.h"
#include "platform/timers/clock_testing.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"

namespace {

// One message as the window procedure received it, without the handle. The equality operator lets
// a test compare whole vectors, so one expectation covers the count, the order and the arguments.
struct Seen {
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
  bool operator==(const Seen& o) const { return message == o.message && wparam == o.wparam && lparam == o.lparam; }
};

// Filled by the test procedures and cleared at the start of Drain, so what a procedure hears
// outside a drain is lost at the next one.
std::vector<Seen> g_seen;
AppHandle g_created_instance = nullptr;

// WM_CREATE stays out of the record because its lparam is a pointer that no expected list could
// name. Other messages are recorded before the default processing runs, so a WM_CLOSE stands ahead
// of the WM_DESTROY it leads to.
intptr_t RecordingProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == WM_CREATE) {
    g_created_instance = reinterpret_cast<const CreateInfo*>(lparam)->instance;
    return 0;
  }
  g_seen.push_back({message, wparam, lparam});
  return DefaultWindowProc(window, message, wparam, lparam);
}

// Every queued message, dispatched the way the game's pump does it.
std::vector<Seen> Drain() {
  g_seen.clear();
  WindowMessage m;
  // A peek with 0 leaves the message queued, so the get that follows takes out the same one. The
  // loop ends when the peek finds nothing.
  while (PeekWindowMessage(&m, 0)) {
    GetWindowMessage(&m);
    TranslateWindowMessage(&m);
    DispatchWindowMessage(&m);
  }
  return g_seen;
}

class WindowTest : public ::testing::Test {
 protected:
  // Registering a taken class name returns 0, so the check for 1 needs platform state that no
  // earlier test has left behind. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(PlatformHeadless());
    WindowClassInfo info = {};
    info.procedure = RecordingProc;
    info.class_name = "Test";
    info.cursor = ArrowCursor();
    ASSERT_EQ(RegisterWindowClass(info), 1);
    // The activation pair is already queued when this returns; tests that want only their own
    // messages call Drain first.
    window = CreatePopupWindow("Test", "title", 0, 0, 640, 480, GetProgramInstance());
    ASSERT_NE(window, nullptr);
  }
  WindowHandle window = nullptr;
};

// The order of the pair depends on the direction: gaining focus gives the application message and
// then the window's, losing it gives the window's first.
const Seen kAppOn = {WM_ACTIVATEAPP, 1, 0};
const Seen kAppOff = {WM_ACTIVATEAPP, 0, 0};
const Seen kActive = {WM_ACTIVATE, WA_ACTIVE, 0};
const Seen kInactive = {WM_ACTIVATE, WA_INACTIVE, 0};

// WM_CREATE reaches the procedure inside CreatePopupWindow, so the instance is known before any
// pump. The activation messages wait in the queue until Drain dispatches them.
TEST_F(WindowTest, CreationSendsCreateAndPostsTheActivationPair) {
  EXPECT_EQ(g_created_instance, GetProgramInstance());
  EXPECT_EQ(Drain(), (std::vector<Seen>{kAppOn, kActive}));
  // The queue is empty now, and reading it never waits.
  WindowMessage m;
  EXPECT_EQ(PeekWindowMessage(&m, 0), 0);
  EXPECT_EQ(GetWindowMessage(&m), 0);
}

TEST_F(WindowTest, PeekWithoutRemovalLeavesTheMessage) {
  WindowMessage m;
  ASSERT_EQ(PeekWindowMessage(&m, 0), 1);
  EXPECT_EQ(m.message, WM_ACTIVATEAPP);
  ASSERT_EQ(PeekWindowMessage(&m, 0), 1);
  EXPECT_EQ(m.message, WM_ACTIVATEAPP);
  ASSERT_EQ(GetWindowMessage(&m), 1);
  EXPECT_EQ(m.window, window);
  // The first get removed WM_ACTIVATEAPP, so this one reaches the second half of the pair.
  ASSERT_EQ(GetWindowMessage(&m), 1);
  EXPECT_EQ(m.message, WM_ACTIVATE);
}

TEST_F(WindowTest, OnlyOneRegisteredWindowOpens) {
  EXPECT_EQ(CreatePopupWindow("Test", "again", 0, 0, 640, 480, nullptr), nullptr);
  WindowClassInfo same = {};
  same.procedure = RecordingProc;
  same.class_name = "Test";
  EXPECT_EQ(RegisterWindowClass(same), 0);
  // With the first window still open, the next creation would fail for that reason and show
  // nothing about the unknown class name. The last creation shows that the class outlives its
  // window.
  DestroyPlatformWindow(window);
  EXPECT_EQ(CreatePopupWindow("Unknown", "t", 0, 0, 640, 480, nullptr), nullptr);
  EXPECT_NE(CreatePopupWindow("Test", "again", 0, 0, 640, 480, nullptr), nullptr);
}

// For a move, x and y are the position; for a key, x is the key code and y is 1 for a system key.
// An empty expected list means that the event must produce no message.
struct EventCase {
  const char* name;
  WindowEventKind kind;
  int32_t x, y;
  std::vector<Seen> expected;
};

TEST_F(WindowTest, WindowEventsBecomeTheProceduresMessages) {
  Drain();
  // The cases share one window and each starts from the state the one before left, so their order
  // matters: the second focus loss is silent because the focus is already gone. 0x10000 in wparam
  // marks a minimised window. A move packs x into the low 16 bits and y into the next 16: -1 and
  // -2 give 0xFFFF and 0xFFFE, so 0xFFFEFFFF, which is not sign-extended.
  const std::vector<EventCase> cases = {
      {"focus lost", WINDOW_EVENT_FOCUS_LOST, 0, 0, {kInactive, kAppOff}},
      {"focus lost twice", WINDOW_EVENT_FOCUS_LOST, 0, 0, {}},
      {"restored without focus", WINDOW_EVENT_RESTORED, 0, 0, {}},
      {"minimised without focus", WINDOW_EVENT_MINIMISED, 0, 0, {{WM_ACTIVATE, WA_INACTIVE | 0x10000u, 0}}},
      {"focus gained", WINDOW_EVENT_FOCUS_GAINED, 0, 0, {kAppOn, kActive}},
      {"focus gained twice", WINDOW_EVENT_FOCUS_GAINED, 0, 0, {}},
      {"minimised", WINDOW_EVENT_MINIMISED, 0, 0, {{WM_ACTIVATE, WA_ACTIVE | 0x10000u, 0}}},
      {"restored", WINDOW_EVENT_RESTORED, 0, 0, {kActive}},
      {"moved", WINDOW_EVENT_MOVED, 12, 34, {{WM_MOVE, 0, 12 | (34 << 16)}}},
      {"moved off screen", WINDOW_EVENT_MOVED, -1, -2, {{WM_MOVE, 0, static_cast<intptr_t>(0xFFFEFFFFu)}}},
      {"key", WINDOW_EVENT_KEY_DOWN, 30, 0, {{WM_KEYDOWN, 30, 0}}},
      {"system key", WINDOW_EVENT_KEY_UP, 68, 1, {{WM_SYSKEYUP, 68, 0}}},
  };
  for (const EventCase& c : cases) {
    ScriptWindowEvent(0, c.kind, c.x, c.y);
    EXPECT_EQ(Drain(), c.expected) << c.name;
  }
  // Closing goes through the procedure; the default processing destroys the window.
  ScriptWindowEvent(0, WINDOW_EVENT_CLOSE);
  // One dispatch yields both messages, as RecordingProc hands WM_CLOSE to the default processing,
  // which destroys the window.
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
  // Posting to the destroyed window still reports success; the message is dropped later, when the
  // queue is drained.
  EXPECT_EQ(PostWindowMessage(window, WM_CLOSE, 0, 0), 1);
  EXPECT_TRUE(Drain().empty()) << "a closed window's messages reach no procedure";
}

TEST_F(WindowTest, ScriptedEventsWaitForTheirTimeAndKeepTheirOrder) {
  Drain();
  // With a step of 0, reading the clock does not move it, so the due times are met exactly where
  // the test sets them.
  SetVirtualClockStep(0);
  SetVirtualClock(100);
  // The events are scripted out of time order. The one for 120 overtakes the first one for 150,
  // while the two for 150 keep the order of their scripting, x 2 before x 3.
  ScriptWindowEvent(150, WINDOW_EVENT_MOVED, 2, 0);
  ScriptWindowEvent(120, WINDOW_EVENT_FOCUS_LOST);
  ScriptWindowEvent(150, WINDOW_EVENT_MOVED, 3, 0);
  EXPECT_TRUE(Drain().empty());
  // One millisecond short of 150, so only the event for 120 is due. The next drain, at exactly
  // 150, shows that an event is due at its own time and not after it.
  SetVirtualClock(149);
  EXPECT_EQ(Drain(), (std::vector<Seen>{kInactive, kAppOff}));
  SetVirtualClock(150);
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_MOVE, 0, 2}, {WM_MOVE, 0, 3}}));
}

TEST(WindowEvents, ScriptedEventsWaitForTheWindow) {
  ScriptWindowEvent(0, WINDOW_EVENT_CLOSE);
  WindowMessage m;
  // The close is due at time 0 but is held back, because no window exists to receive it.
  EXPECT_EQ(PeekWindowMessage(&m, 0), 0);
  WindowClassInfo info = {};
  info.procedure = RecordingProc;
  info.class_name = "Late";
  RegisterWindowClass(info);
  ASSERT_NE(CreatePopupWindow("Late", "t", 0, 0, 64, 48, nullptr), nullptr);
  std::vector<Seen> seen = Drain();
  // The four are the activation pair, the close, and the WM_DESTROY from the default processing.
  // Index 2 shows that the held event comes after the activation.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].message, WM_CLOSE);
}

TEST(WindowEvents, CloseAfterPostsOneCloseWhenTheClockGetsThere) {
  ::setenv("TAVREN_CLOSE_AFTER_MS", "50", 1);
  WindowClassInfo info = {};
  info.procedure = [](WindowHandle, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    // The arguments are recorded as 0, so the expected lists below depend on the message numbers
    // alone.
    if (message != WM_CREATE) g_seen.push_back({message, 0, 0});
    return 0;  // the close is not given to the default processing: the window stays
  };
  info.class_name = "Closing";
  RegisterWindowClass(info);
  ASSERT_NE(CreatePopupWindow("Closing", "t", 0, 0, 64, 48, nullptr), nullptr);
  // A moving clock would blur the edge between 49, where no close may come, and 50, where it must.
  // The drain at 5000 shows that the close is not repeated.
  SetVirtualClockStep(0);
  SetVirtualClock(49);
  EXPECT_EQ(Drain().size(), 2u) << "the activation pair only";
  SetVirtualClock(50);
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_CLOSE, 0, 0}}));
  SetVirtualClock(5000);
  EXPECT_TRUE(Drain().empty());
}

// A read returns the present value and then adds the step, 1 at first. The read that returns 0
// leaves 1, the sleep of 20 makes 21, the next read returns 21 and leaves 22, and the advance
// makes 23. The count wraps at 32 bits.
TEST(VirtualClock, MovesOnEveryReadAndSleepAndWraps) {
  SetVirtualClock(0xFFFFFFFEu);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFEu);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFFu);
  EXPECT_EQ(timeGetTime(), 0u);
  SleepMs(20);
  EXPECT_EQ(timeGetTime(), 21u);
  AdvanceVirtualClock(1);
  EXPECT_EQ(timeGetTime(), 23u);
  SetVirtualClockStep(0);
  EXPECT_EQ(timeGetTime(), 24u);
  EXPECT_EQ(timeGetTime(), 24u);
  // The new step takes effect after a read, so the first read still gives 24 and the second 29.
  SetVirtualClockStep(5);
  EXPECT_EQ(timeGetTime(), 24u);
  EXPECT_EQ(timeGetTime(), 29u);
}

std::vector<uint32_t> g_heard;
// The inner read still moves the clock by one, which is why the values heard below have gaps.
void Listener(uint32_t now) {
  g_heard.push_back(now);
  timeGetTime();  // a listener that reads the clock is not called again from inside
}

TEST(VirtualClock, TheListenerHearsEveryMove) {
  SetVirtualClockListener(Listener);
  SetVirtualClock(10);
  SleepMs(5);
  SleepMs(0);
  timeGetTime();
  // The read after this moves the clock unheard, so the list stays at three entries.
  SetVirtualClockListener(nullptr);
  timeGetTime();
  // Set to 10 (its own read: 11), slept to 16 (17), read at 17 moving to 18; a sleep of 0 moves nothing.
  EXPECT_EQ(g_heard, (std::vector<uint32_t>{10, 16, 18}));
}

// The strings are copies, so the record does not depend on how long the listener's pointers stay
// valid.
struct Box {
  std::string caption, text;
  uint32_t flags;
};
std::vector<Box> g_boxes;

TEST(MessageBoxes, HeadlessBoxesPrintAndReturnAtOnce) {
  SetMessageBoxListener([](const char* caption, const char* text, uint32_t flags) {
    g_boxes.push_back({caption, text, flags});
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(nullptr, "Two\nlines", "ERROR", MB_OK), IDOK);
  // A null text prints as an empty one, leaving "MEMORY FAULT: ". MB_OK is 0, so the recorded
  // flags equal the icon flag alone.
  EXPECT_EQ(ShowMessageBox(nullptr, nullptr, "MEMORY FAULT", MB_OK | MB_ICONWARNING), IDOK);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "ERROR: Two\nlines\nMEMORY FAULT: \n");
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[1].caption, "MEMORY FAULT");
  EXPECT_EQ(g_boxes[1].flags, MB_ICONWARNING);
}

// A box the system shows (the sdl back end) is told on standard error as well,
// before it waits for OK; the Latin-1 text reaches the terminal as UTF-8, and
// the back end gets the same box.
namespace {
std::vector<std::string> g_shown;
// The back end's function takes the text before the caption, the reverse of the listener's order.
int ShownBox(const char* text, const char* caption, uint32_t, int) {
  g_shown.push_back(std::string(caption) + "|" + text);
  return 1;
}
}  // namespace

TEST(MessageBoxes, EveryBoxIsAlsoWrittenToStandardErrorAsUtf8) {
  // A copy of the headless table with one entry replaced. Its address is handed over, so it must
  // stay alive until SetWindowBackend is called again.
  WindowBackend shows = HeadlessWindowBackend();
  shows.show_message_box = ShownBox;
  SetWindowBackend(&shows);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(nullptr, "Citt\xE0 chiusa: caff\xE8 finito", "ERRORE \xC8", MB_OK | MB_ICONERROR), IDOK);
  const std::string err = ::testing::internal::GetCapturedStderr();
  SetWindowBackend(nullptr);
  EXPECT_EQ(err, "ERRORE \xC3\x88: Citt\xC3\xA0 chiusa: caff\xC3\xA8 finito\n");
  // The back end receives the Latin-1 bytes unchanged; only the copy on standard error is
  // converted.
  EXPECT_EQ(g_shown, (std::vector<std::string>{"ERRORE \xC8|Citt\xE0 chiusa: caff\xE8 finito"}));

  // Headless boxes the same way, and a text longer than the conversion's buffer whole.
  std::string long_text;
  // 600 bytes of Latin-1 that become 900 in UTF-8, since each \xE8 takes two bytes and each x one.
  for (int i = 0; i < 300; ++i) long_text += "\xE8x";
  ::testing::internal::CaptureStderr();
  ShowMessageBox(nullptr, long_text.c_str(), "\xC0", MB_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), Latin1ToUtf8("\xC0") + ": " + Latin1ToUtf8(long_text.c_str()) + "\n");
}

TEST(ProcessState, CursorPriorityAndScreenSaverAreKept) {
  EXPECT_EQ(CurrentCursor(), ArrowCursor());
  // SetCursor returns the cursor it replaces, so each call also checks what the one before it
  // stored.
  EXPECT_EQ(SetCursor(nullptr), ArrowCursor());
  EXPECT_EQ(SetCursor(ArrowCursor()), nullptr);

  EXPECT_EQ(RecordedPriorityClass(), NORMAL_PRIORITY_CLASS);
  EXPECT_EQ(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS), 1);
  EXPECT_EQ(RecordedPriorityClass(), HIGH_PRIORITY_CLASS);
  EXPECT_EQ(PriorityChangeCount(), 1);

  EXPECT_EQ(GetScreenSaverActive(), 1);
  SetScreenSaverActive(0);
  EXPECT_EQ(GetScreenSaverActive(), 0);
}

// --- the fatal filter, in forked children ---------------------------------------

int32_t LoudFilter(FatalSignalInfo* info) {
  // The line goes out through write and not through a stdio stream, because a process ended by a
  // signal does not flush its buffers.
  char line[64];
  int n = std::snprintf(line, sizeof line, "filter ran for %d\n", info->signal_number);
  if (::write(2, line, static_cast<size_t>(n)) < 0) return 1;
  return 1;
}

// The "after" line would appear only if the raise returned, and the test's anchored pattern would
// then fail.
int32_t FaultingFilter(FatalSignalInfo*) {
  if (::write(2, "first\n", 6) < 0) return 1;
  ::raise(SIGSEGV);
  if (::write(2, "after\n", 6) < 0) return 1;
  return 1;
}

TEST(FatalFilterDeathTest, EachFatalSignalRunsTheFilterThenEndsByIt) {
  // The filter is installed inside the death test's child, so the test process keeps its own
  // handlers. The child must die by the signal that was raised and not by an exit.
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    EXPECT_EXIT(
        {
          SetUnhandledExceptionFilter(LoudFilter);
          ::raise(sig);
        },
        ::testing::KilledBySignal(sig), "filter ran for " + std::to_string(sig))
        << sig;
  }
}

TEST(FatalFilterDeathTest, ARealFaultRunsTheFilter) {
  // Unlike a raise, a bad store runs again if its handler simply returns, so the filter's caller
  // has to end the process. Address 16 is in the first page, normally unmapped, and 11 is the
  // number of SIGSEGV.
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(LoudFilter);
        // The address comes through a volatile so that no optimiser sees the fault coming.
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
      },
      ::testing::KilledBySignal(SIGSEGV), "filter ran for 11");
}

TEST(FatalFilterDeathTest, AFaultInsideTheFilterEndsAtOnce) {
  // The child starts with SIGABRT but has to die by SIGSEGV, the signal raised inside the filter.
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(FaultingFilter);
        ::raise(SIGABRT);
      },
      ::testing::KilledBySignal(SIGSEGV), "^first\n$");
}

TEST(FatalFilter, RemovingItPutsBackTheHandlersFoundBefore) {
  struct sigaction before[2] {}, after[2] {};
  // A null new action makes sigaction only report the present handler.
  sigaction(SIGSEGV, nullptr, &before[0]);
  sigaction(SIGABRT, nullptr, &before[1]);
  EXPECT_EQ(SetUnhandledExceptionFilter(LoudFilter), nullptr);
  struct sigaction installed {};
  sigaction(SIGSEGV, nullptr, &installed);
  // Without this check the final comparison would also pass if no handler had ever been installed.
  EXPECT_NE(installed.sa_sigaction, before[0].sa_sigaction);
  EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), LoudFilter);
  sigaction(SIGSEGV, nullptr, &after[0]);
  sigaction(SIGABRT, nullptr, &after[1]);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(after[i].sa_sigaction, before[i].sa_sigaction) << i;
  }
}

}  // namespace

TEST(VirtualClockTest, TimeOfDayFollowsTheVirtualClock) {
  SetVirtualClockStep(0);
  SetVirtualClock(((1u * 60u + 2u) * 60u + 3u) * 1000u + 500u);  // 01:02:03.5
  // Starting at -1 makes an output that is never written fail its check.
  int32_t h = -1, m = -1, s = -1;
  GetTimeOfDay(1, &h, &m, &s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s, 3);
  // 90,000,000 ms is 25 hours, and 25 modulo 24 leaves hour 1.
  SetVirtualClock(25u * 3600u * 1000u);  // a day and an hour: the hour wraps
  GetTimeOfDay(0, &h, &m, &s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 0);
  // Puts back the step of 1 that the clock tests above count on.
  SetVirtualClockStep(1);
}

TEST(MessageBoxText, Latin1BecomesUtf8ForSystemDialogs) {
  EXPECT_EQ(Latin1ToUtf8("Citt\xE0 e caff\xE8!"), "Citt\xC3\xA0 e caff\xC3\xA8!");
  EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
  // The top of the range: 0xFF splits into its upper two bits, giving 0xC3, and its lower six,
  // giving 0xBF. Bytes below 0x80 pass unchanged, and null gives an empty string.
  EXPECT_EQ(Latin1ToUtf8("\xFF"), "\xC3\xBF");
  EXPECT_EQ(Latin1ToUtf8(nullptr), "");
}
