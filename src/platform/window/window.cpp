// The window module: the class table, the one main window, the message queue
// and its dispatch, message boxes, the cursor, the priority record and the
// screen saver. The window-system work is the back end's (sdl or headless).
#include "platform/window/window.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/backend.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_testing.h"

// Holds the state of a single window and turns calls on it into back-end work and messages. A
// class has to be registered before CreatePopupWindow can find it, and from then on its procedure
// receives what SendWindowMessage passes on. Events that a back end reports go through
// PostWindowEvent into the queue, wait there until PeekWindowMessage takes them, and reach the
// procedure through DispatchWindowMessage. The mutex covers the queue alone; the window, focus,
// class and cursor state are plain variables.
struct PlatformWindow {
  int open;
  int class_index;
};
struct PlatformInstance {
  int unused;
};
struct PlatformCursor {
  int unused;
};
struct PlatformProcess {
  int unused;
};

static constexpr int MAX_WINDOW_CLASSES = 8;
static constexpr int CLASS_NAME_SIZE = 64;
// Far more than one pass of the game loop ever sees; a flood is dropped, not grown.
static constexpr size_t MAX_QUEUED_MESSAGES = 4096;

// The entry keeps its own copy of the name, and info.class_name points into that copy.
struct ClassEntry {
  char name[CLASS_NAME_SIZE];
  WindowClassInfo info;
};

static ClassEntry g_classes[MAX_WINDOW_CLASSES];
static int g_class_count = 0;
// class_index keeps its last value after the window closes, so `open` has to be tested before it
// is trusted.
static PlatformWindow g_window = {0, -1};
static PlatformInstance g_instance = {0};
static const PlatformCursor g_arrow_cursor = {0};
static PlatformProcess g_process = {0};

// Not recursive: calling a back end or a window procedure while holding it would deadlock as soon
// as that code posted a message.
static std::mutex g_queue_lock;
static std::deque<WindowMessage> g_queue;

// The focus state last announced to the window; PostFocusChange compares against it to drop
// repeats.
static int g_focused = 0;
static int g_visible = 0;
static CursorHandle g_cursor = &g_arrow_cursor;
static int32_t g_priority_class = NORMAL_PRIORITY_CLASS;
static int32_t g_priority_changes = 0;
static void (*g_box_listener)(const char*, const char*, uint32_t) = nullptr;

static const WindowBackend* g_backend_override = nullptr;

// The choice between headless and sdl is made once, on the first call, while the override is
// looked at on each call and can be changed or cleared later.
static const WindowBackend& Backend() {
  static const WindowBackend& backend = PlatformHeadless() ? HeadlessWindowBackend() : SdlWindowBackend();
  return g_backend_override != nullptr ? *g_backend_override : backend;
}

void SetWindowBackend(const WindowBackend* backend) { g_backend_override = backend; }

AppHandle GetProgramInstance() { return &g_instance; }

static int FindClass(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < g_class_count; i++) {
    if (std::strcmp(g_classes[i].name, name) == 0) return i;
  }
  return -1;
}

int RegisterWindowClass(const WindowClassInfo& info) {
  if (info.class_name == nullptr || info.procedure == nullptr) return 0;
  // A name of 63 characters still fits with its terminating zero; 64 is refused, so the copy below
  // cannot be cut short and match the wrong class.
  if (std::strlen(info.class_name) >= CLASS_NAME_SIZE) return 0;
  if (FindClass(info.class_name) >= 0 || g_class_count >= MAX_WINDOW_CLASSES) return 0;
  ClassEntry& entry = g_classes[g_class_count];
  std::snprintf(entry.name, sizeof entry.name, "%s", info.class_name);
  entry.info = info;
  // Points at the entry's own copy, so the caller's string need not outlive the call. Entries are
  // not moved or removed, which keeps the pointer valid.
  entry.info.class_name = entry.name;
  g_class_count++;
  return 1;
}

WindowHandle OpenPlatformWindow() { return g_window.open ? &g_window : nullptr; }

// Gives null for a closed window and for a null handle, so dispatching the WM_QUIT that
// PostQuitMessage queues calls no procedure.
static WindowProc ProcedureOf(WindowHandle window) {
  if (window != &g_window || !g_window.open || g_window.class_index < 0) return nullptr;
  return g_classes[g_window.class_index].info.procedure;
}

WindowHandle CreatePopupWindow(const char* class_name, const char* title, int32_t x, int32_t y,
                               int32_t width, int32_t height, AppHandle instance) {
  int class_index = FindClass(class_name);
  if (class_index < 0 || g_window.open) return nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  if (!Backend().open_window(title != nullptr ? title : "", x, y, width, height)) return nullptr;
  // The window must count as open, with its class set, before WM_CREATE is sent: ProcedureOf finds
  // no procedure otherwise.
  g_window.open = 1;
  g_window.class_index = class_index;
  CreateInfo create = {instance};
  SendWindowMessage(&g_window, WM_CREATE, 0, reinterpret_cast<intptr_t>(&create));
  // As the window system does for a new top-level window: the application and
  // the window become active.
  g_focused = 0;
  // With g_focused cleared just before, PostFocusChange sees a change and queues the activation
  // messages. They are posted, not sent, so the procedure gets them only once the message loop
  // runs.
  PostWindowEvent(WINDOW_EVENT_FOCUS_GAINED, 0, 0);
  return &g_window;
}

static bool IsOpenWindow(WindowHandle window) { return window == &g_window && g_window.open; }

// Returns whether the window was visible before, not whether the call worked; 0 also stands for a
// window that is not open.
int ShowPlatformWindow(WindowHandle window, int32_t show_command) {
  if (!IsOpenWindow(window)) return 0;
  int was_visible = g_visible;
  g_visible = show_command != SW_HIDE;
  Backend().show_window(g_visible);
  if (show_command == SW_MAXIMIZE) Backend().maximise_window();
  return was_visible;
}

int MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint) {
  if (!IsOpenWindow(window) || width <= 0 || height <= 0) return 0;
  Backend().move_window(x, y, width, height, repaint != 0);
  return 1;
}

// One pair of the window's geometry: its client size (origin false) or its
// place on the desktop (origin true); the outputs are left alone on failure.
static int GetWindowGeometryPair(WindowHandle window, bool origin, int32_t* first, int32_t* second) {
  int32_t w = 0, h = 0, x = 0, y = 0;
  if (!IsOpenWindow(window) || !Backend().get_geometry(&w, &h, &x, &y)) return 0;
  if (first != nullptr) *first = origin ? x : w;
  if (second != nullptr) *second = origin ? y : h;
  return 1;
}

int GetWindowClientSize(WindowHandle window, int32_t* width, int32_t* height) {
  return GetWindowGeometryPair(window, false, width, height);
}

int GetWindowScreenOrigin(WindowHandle window, int32_t* x, int32_t* y) {
  return GetWindowGeometryPair(window, true, x, y);
}

WindowHandle GetActivePlatformWindow() { return g_window.open && g_focused ? &g_window : nullptr; }

int DestroyPlatformWindow(WindowHandle window) {
  if (!IsOpenWindow(window)) return 0;
  // Sent while the window is still open, so that the procedure can be found and can still use the
  // handle. The state is cleared only afterwards.
  SendWindowMessage(window, WM_DESTROY, 0, 0);
  Backend().close_window();
  g_window.open = 0;
  g_focused = 0;
  g_visible = 0;
  return 1;
}

int PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  std::lock_guard<std::mutex> hold(g_queue_lock);
  if (g_queue.size() >= MAX_QUEUED_MESSAGES) return 0;
  g_queue.push_back(WindowMessage{window, message, wparam, lparam});
  return 1;
}

void PostQuitMessage(int32_t code) {
  // The cast through uint32_t avoids sign extension: a code of -1 travels as 0xFFFFFFFF.
  PostWindowMessage(nullptr, WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(code)), 0);
}

// Pumps before taking the lock, because the back end posts into this same queue. Returns 1 with
// the oldest message, which stays queued when `remove` is 0, or 0 with `out` untouched.
int PeekWindowMessage(WindowMessage* out, int remove) {
  Backend().pump_events();
  {
    std::lock_guard<std::mutex> hold(g_queue_lock);
    if (!g_queue.empty()) {
      if (out != nullptr) *out = g_queue.front();
      if (remove) g_queue.pop_front();
      return 1;
    }
  }
  // Outside the lock: the back end may run timers that post messages.
  Backend().queue_found_empty();
  return 0;
}

// Does not wait: 0 means the queue was empty, and WM_QUIT returns 1 like other messages, so the
// caller has to look for it.
int GetWindowMessage(WindowMessage* out) { return PeekWindowMessage(out, 1); }

void TranslateWindowMessage(const WindowMessage*) {}

// Bypasses the queue: the procedure runs on the calling thread before this returns.
intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  WindowProc procedure = ProcedureOf(window);
  if (procedure == nullptr) return 0;
  return procedure(window, message, wparam, lparam);
}

intptr_t DispatchWindowMessage(const WindowMessage* message) {
  if (message == nullptr) return 0;
  return SendWindowMessage(message->window, message->message, message->wparam, message->lparam);
}

intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
  // A close request the procedure passes on here ends in DestroyPlatformWindow, which sends
  // WM_DESTROY back to that procedure.
  if (message == WM_CLOSE) DestroyPlatformWindow(window);
  return 0;
}

// --- window-system events, as messages ----------------------------------------

static void PostToWindow(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (g_window.open) PostWindowMessage(&g_window, message, wparam, lparam);
}

static void PostFocusChange(int focused) {
  if (focused == g_focused) return;
  // Changes when the messages are posted, not when they are dispatched, so GetActivePlatformWindow
  // can answer with the new state while they still wait.
  g_focused = focused;
  if (focused) {
    PostToWindow(WM_ACTIVATEAPP, 1, 0);
    PostToWindow(WM_ACTIVATE, WA_ACTIVE, 0);
  } else {
    PostToWindow(WM_ACTIVATE, WA_INACTIVE, 0);
    PostToWindow(WM_ACTIVATEAPP, 0, 0);
  }
}

// What x and y carry depends on the kind: a position for a move, and for keys the key code in x
// and the system-key flag in y.
void PostWindowEvent(WindowEventKind kind, int32_t x, int32_t y) {
  if (!g_window.open) return;
  switch (kind) {
    case WINDOW_EVENT_FOCUS_GAINED: PostFocusChange(1); break;
    case WINDOW_EVENT_FOCUS_LOST: PostFocusChange(0); break;
    case WINDOW_EVENT_MINIMISED:
      // The low half tells whether the window is active, the high half that it is minimised: with
      // the focus this is WA_ACTIVE | 0x10000. g_focused does not change.
      PostToWindow(WM_ACTIVATE, (g_focused ? WA_ACTIVE : WA_INACTIVE) | (1u << 16), 0);
      break;
    case WINDOW_EVENT_RESTORED:
      if (g_focused) PostToWindow(WM_ACTIVATE, WA_ACTIVE, 0);
      break;
    case WINDOW_EVENT_MOVED: {
      // Each coordinate keeps its low 16 bits, so a negative x cannot spill into y: x = -5, y = 10
      // gives 0x000AFFFB. A reader must sign-extend each half.
      uint32_t packed = (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
      PostToWindow(WM_MOVE, 0, static_cast<intptr_t>(packed));
      break;
    }
    case WINDOW_EVENT_CLOSE: PostToWindow(WM_CLOSE, 0, 0); break;
    case WINDOW_EVENT_KEY_DOWN: PostToWindow(y ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<uint32_t>(x), 0); break;
    case WINDOW_EVENT_KEY_UP: PostToWindow(y ? WM_SYSKEYUP : WM_KEYUP, static_cast<uint32_t>(x), 0); break;
  }
}

void PostCursorRequest() { PostToWindow(WM_SETCURSOR, 0, 0); }

// --- message boxes ---------------------------------------------------------------

static void WriteAll(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    // write may take only part of the text, hence the loop; on an error or no progress the rest is
    // given up.
    ssize_t n = ::write(2, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// The box texts are Latin-1, a terminal's are UTF-8. Converted through a
// buffer on the stack: this runs inside the crash handler too.
static void WriteAllAsUtf8(const char* text) {
  char buffer[256];
  size_t used = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    // Leaves room for a two-byte character and the terminating zero: at used = 253 they fill bytes
    // 253 to 255, at 254 the buffer is written out first.
    if (used + 3 > sizeof buffer) {
      buffer[used] = '\0';
      WriteAll(buffer);
      used = 0;
    }
    if (*p < 0x80) {
      buffer[used++] = static_cast<char>(*p);
    } else {
      // Two bytes hold the top two and the low six bits: 0xE9 becomes 0xC3 0xA9.
      buffer[used++] = static_cast<char>(0xC0 | (*p >> 6));
      buffer[used++] = static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
  buffer[used] = '\0';
  WriteAll(buffer);
}

void PrintMessageBox(const char* caption, const char* text) {
  WriteAllAsUtf8(caption != nullptr ? caption : "");
  WriteAll(": ");
  WriteAllAsUtf8(text != nullptr ? text : "");
  WriteAll("\n");
}

int32_t ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags) {
  // Nulls are replaced first, so the listener and the back end get real strings. The listener
  // takes the caption before the text, the reverse of this function's order.
  if (text == nullptr) text = "";
  if (caption == nullptr) caption = "";
  if (g_box_listener != nullptr) g_box_listener(caption, text, flags);
  int owned = owner != nullptr && owner == &g_window && g_window.open;
  // Every box is told on standard error as well, before it waits: a player
  // who started the game from a terminal sees why it stopped, and a box that
  // cannot be shown still tells its text.
  PrintMessageBox(caption, text);
  // The back end's result is not used; the caller gets IDOK even when no box could be shown.
  Backend().show_message_box(text, caption, flags, owned);
  return IDOK;
}

void SetMessageBoxListener(void (*listener)(const char*, const char*, uint32_t)) { g_box_listener = listener; }

// --- cursor, priority, screen saver ------------------------------------------------

CursorHandle ArrowCursor() { return &g_arrow_cursor; }

// A null cursor hides the pointer. Returns the cursor set before, which is null if it was hidden.
CursorHandle SetCursor(CursorHandle cursor) {
  CursorHandle before = g_cursor;
  g_cursor = cursor;
  Backend().show_cursor(cursor != nullptr);
  return before;
}

CursorHandle CurrentCursor() { return g_cursor; }

ProcessRef GetCurrentProcess() { return &g_process; }

int SetPriorityClass(ProcessRef, int32_t priority_class) {
  // Recorded only: raising the priority needs privileges, and a game that waits
  // by sleeping gains nothing from it.
  g_priority_class = priority_class;
  // Counts calls, including those that set the same class again.
  g_priority_changes++;
  return 1;
}

int32_t RecordedPriorityClass() { return g_priority_class; }
int32_t PriorityChangeCount() { return g_priority_changes; }

int32_t GetScreenSaverActive() { return Backend().get_screen_saver(); }
void SetScreenSaverActive(int32_t active) { Backend().set_screen_saver(active ? 1 : 0); }

// --- the end of the process ----------------------------------------------------------

void EndProcess(uint32_t code) {
  // Flushes open output streams before std::exit runs the atexit handlers, among them the SDL_Quit
  // that the sdl back end registers.
  std::fflush(nullptr);
  std::exit(static_cast<int>(code));
}

// Same conversion as WriteAllAsUtf8, but into a string that allocates, so it does not suit the
// crash handler. Null gives an empty string.
std::string Latin1ToUtf8(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p));
    } else {
      out.push_back(static_cast<char>(0xC0 | (*p >> 6)));
      out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
    }
  }
  return out;
}
