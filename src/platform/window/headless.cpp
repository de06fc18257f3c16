// The headless window: nothing on screen, boxes only on standard error, window
// events from a script, and TAVREN_CLOSE_AFTER_MS to end a run by itself.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/backend.h"
#include "platform/env/switches.h"
#include "platform/headless.h"
#include "platform/timers/clock.h"
#include "platform/window/window.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_testing.h"

struct ScriptedEvent {
  uint32_t at_ms;
  WindowEventKind kind;
  int32_t x, y;
};

static std::vector<ScriptedEvent> g_script;  // in time order; equal times keep their order
static int32_t g_screen_saver = 1;

// TAVREN_CLOSE_AFTER_MS=N: a close request once the virtual clock reaches N ms.
struct CloseSwitch {
  SwitchState state;
  uint32_t at_ms;
};
static const CloseSwitch& CloseAfterSwitch() {
  static const CloseSwitch read = [] {
    CloseSwitch s = {SWITCH_UNSET, 0};
    s.state = ReadNumberSwitch("TAVREN_CLOSE_AFTER_MS", UINT32_MAX, &s.at_ms);
    return s;
  }();
  return read;
}
static bool CloseAfter(uint32_t& at_ms) {
  if (CloseAfterSwitch().state != SWITCH_SET) return false;
  at_ms = CloseAfterSwitch().at_ms;
  return true;
}

void ScriptWindowEvent(uint32_t at_ms, WindowEventKind kind, int32_t x, int32_t y) {
  ScriptedEvent event = {at_ms, kind, x, y};
  auto later = std::upper_bound(g_script.begin(), g_script.end(), at_ms,
                                [](uint32_t t, const ScriptedEvent& e) { return t < e.at_ms; });
  g_script.insert(later, event);
}

static void PumpEvents() {
  // Events wait for the window, as a window system's would.
  if (OpenPlatformWindow() == nullptr) return;
  uint32_t now = VirtualClockNow();
  size_t due = 0;
  while (due < g_script.size() && g_script[due].at_ms <= now) due++;
  if (due > 0) {
    std::vector<ScriptedEvent> events(g_script.begin(), g_script.begin() + static_cast<long>(due));
    g_script.erase(g_script.begin(), g_script.begin() + static_cast<long>(due));
    for (const ScriptedEvent& e : events) PostWindowEvent(e.kind, e.x, e.y);
  }
  static bool close_posted = false;
  uint32_t close_at = 0;
  if (!close_posted && CloseAfter(close_at) && now >= close_at) {
    close_posted = true;
    PostWindowEvent(WINDOW_EVENT_CLOSE, 0, 0);
  }
}

// Every pass of every loop of the game looks at its messages, and a look that
// finds none ends the pass's pump: one millisecond passes there, so that no
// loop can wait for ever on a clock that stands still.
static void QueueFoundEmpty() { AdvanceVirtualClock(1); }

// The window's place as a window system would keep it: the client area of a
// borderless window is the whole window.
struct HeadlessGeometry {
  int32_t x, y, width, height;
};
static HeadlessGeometry g_geometry = {0, 0, 0, 0};
static bool g_window_up = false;
// What a maximised window covers: the headless desktop.
static constexpr int32_t DESKTOP_WIDTH = 1024;
static constexpr int32_t DESKTOP_HEIGHT = 768;

static int OpenWindow(const char*, int32_t x, int32_t y, int32_t width, int32_t height) {
  // A run asked to end by itself whose end cannot be read would never end:
  // it stops here, with an error status, before it starts.
  if (CloseAfterSwitch().state == SWITCH_BAD) {
    std::fprintf(stderr, "TAVREN_CLOSE_AFTER_MS: the run would never end by itself; it is not started\n");
    EndProcess(2);
  }
  g_geometry = {x, y, width, height};
  g_window_up = true;
  return 1;
}
static void ShowWindow(int) {}
static void MoveBackendWindow(int32_t x, int32_t y, int32_t width, int32_t height, int) {
  g_geometry = {x, y, width, height};
}
static int GetGeometry(int32_t* width, int32_t* height, int32_t* x, int32_t* y) {
  if (!g_window_up) return 0;
  *width = g_geometry.width;
  *height = g_geometry.height;
  *x = g_geometry.x;
  *y = g_geometry.y;
  return 1;
}
static void MaximiseWindow() { g_geometry = {0, 0, DESKTOP_WIDTH, DESKTOP_HEIGHT}; }
static void CloseWindow() { g_window_up = false; }
// The box's text is already on standard error; nobody is there to press OK.
static int ShowBox(const char*, const char*, uint32_t, int) { return 1; }
static void ShowCursor(int) {}
static int32_t GetScreenSaver() { return g_screen_saver; }
static void SetScreenSaver(int32_t active) { g_screen_saver = active; }

const WindowBackend& HeadlessWindowBackend() {
  static const WindowBackend backend = {OpenWindow,     ShowWindow,  MoveBackendWindow, GetGeometry,
                                        MaximiseWindow, CloseWindow, PumpEvents,        QueueFoundEmpty,
                                        ShowBox,        ShowCursor,  GetScreenSaver,    SetScreenSaver};
  return backend;
}
