// Inside the platform layer: what a back end does for the window module, and
// the window-system events a back end hands the window module.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

// The window-system events a back end hands the window module.
enum WindowEventKind : int32_t {
  WINDOW_EVENT_FOCUS_GAINED,  // WM_ACTIVATEAPP (1), then WM_ACTIVATE (WA_ACTIVE)
  WINDOW_EVENT_FOCUS_LOST,    // WM_ACTIVATE (WA_INACTIVE), then WM_ACTIVATEAPP (0)
  WINDOW_EVENT_MINIMISED,     // WM_ACTIVATE with the minimised word
  WINDOW_EVENT_RESTORED,      // WM_ACTIVATE (WA_ACTIVE) when the window has the focus
  WINDOW_EVENT_MOVED,         // WM_MOVE to (x, y)
  WINDOW_EVENT_CLOSE,         // WM_CLOSE
  WINDOW_EVENT_KEY_DOWN,      // WM_KEYDOWN (x: the key code; y 1: WM_SYSKEYDOWN)
  WINDOW_EVENT_KEY_UP,        // WM_KEYUP (x: the key code; y 1: WM_SYSKEYUP)
};

struct WindowBackend {
  int (*open_window)(const char* title, int32_t x, int32_t y, int32_t width, int32_t height);  // 1 or 0
  void (*show_window)(int visible);
  void (*move_window)(int32_t x, int32_t y, int32_t width, int32_t height, int repaint);
  // The client area's size and its top-left on the desktop; 0 without a window.
  int (*get_geometry)(int32_t* width, int32_t* height, int32_t* x, int32_t* y);
  void (*maximise_window)();  // covers the desktop
  void (*close_window)();
  void (*pump_events)();  // turns pending window-system events into the calls below
  void (*queue_found_empty)();  // a look at the message queue found nothing in it
  // Shows a box and waits for OK; returns 0 when the box could not be shown.
  int (*show_message_box)(const char* text, const char* caption, uint32_t flags, int owned);
  void (*show_cursor)(int visible);
  int32_t (*get_screen_saver)();
  void (*set_screen_saver)(int32_t active);
};

const WindowBackend& SdlWindowBackend();
const WindowBackend& HeadlessWindowBackend();

// A window-system event, turned into the messages window.h lists for it and
// posted to the open window (nothing without one). Focus events that do not
// change the focus post nothing.
void PostWindowEvent(WindowEventKind kind, int32_t x, int32_t y);
// The mouse entered the window: WM_SETCURSOR.
void PostCursorRequest();

// Writes "caption: text" and a newline on standard error, the Latin-1 text as
// UTF-8 (safe inside a signal handler).
void PrintMessageBox(const char* caption, const char* text);
