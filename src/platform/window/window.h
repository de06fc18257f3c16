// The main window, its message queue, message boxes, the cursor, the process
// priority, the screen saver, the fatal-signal filter and the process end.
//
// Shaped like the window calls the game was written against: a registered
// window class with a window procedure, messages posted to a queue and
// dispatched to that procedure, WM_* codes. Window-system events (focus,
// minimise, move, close, keys) become posted messages when the queue is read.
#pragma once

#include <cstdint>
#include <string>

using WindowHandle = struct PlatformWindow*;      // null: no window
using AppHandle = struct PlatformInstance*;       // the program's instance
using CursorHandle = const struct PlatformCursor*;  // null: no cursor (hidden)
using ProcessRef = struct PlatformProcess*;

// A window procedure: the message and its two parameters; returns the message's result.
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Message codes (the values the game's window procedure knows).
enum : uint32_t {
  WM_CREATE = 0x0001,       // lparam: const CreateInfo*
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,         // lparam: x in the low 16 bits, y in the high 16 bits
  WM_ACTIVATE = 0x0006,     // wparam: low word WA_*, high word non-zero when minimised
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,         // wparam: the exit code
  WM_ACTIVATEAPP = 0x001C,  // wparam: 1 the application is active, 0 not
  WM_SETCURSOR = 0x0020,
  WM_KEYDOWN = 0x0100,      // wparam: the key's scan code (the game reads keys elsewhere)
  WM_KEYUP = 0x0101,
  WM_SYSKEYDOWN = 0x0104,   // keys with Alt held, and F10
  WM_SYSKEYUP = 0x0105,
  MM_MCINOTIFY = 0x03B9,    // wparam: MCI_NOTIFY_* code, lparam: the device
};
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : uint32_t {
  MCI_NOTIFY_SUCCESSFUL = 1,
  MCI_NOTIFY_SUPERSEDED = 2,
  MCI_NOTIFY_ABORTED = 4,
  MCI_NOTIFY_FAILURE = 8,
};

// Low and high 16-bit words of a message parameter.
constexpr uint32_t LowWord(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFFu); }
constexpr uint32_t HighWord(uintptr_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFFu); }

// Window class styles and show commands (recorded; they change nothing here).
enum : uint32_t { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002 };
enum : int32_t { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_MAXIMIZE = 3, SW_SHOW = 5 };

struct WindowClassInfo {
  uint32_t style;
  WindowProc procedure;
  AppHandle instance;
  CursorHandle cursor;      // the class cursor (ArrowCursor())
  uint32_t background_rgb;  // 0 black
  const char* class_name;
};

struct CreateInfo {
  AppHandle instance;  // the instance given to CreatePopupWindow
};

struct WindowMessage {
  WindowHandle window;  // null: a thread message (WM_QUIT)
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
};

// The program's own instance (what main hands WinMain).
AppHandle GetProgramInstance();

// Registers a window class by name; returns 1, or 0 when the name is taken or the table is full.
int RegisterWindowClass(const WindowClassInfo& info);

// Opens the borderless main window of a registered class. Sends WM_CREATE to its
// procedure at once, then posts WM_ACTIVATEAPP (1) and WM_ACTIVATE (WA_ACTIVE).
// Null when the class is unknown, a window is already open, or the window system fails.
WindowHandle CreatePopupWindow(const char* class_name, const char* title, int32_t x, int32_t y,
                               int32_t width, int32_t height, AppHandle instance);

// Shows (or hides, SW_HIDE) the window; SW_MAXIMIZE also makes it cover the
// desktop. Returns 1 when it was visible before.
int ShowPlatformWindow(WindowHandle window, int32_t show_command);

// Moves the window's top-left to (x, y) on the desktop and gives it a client
// area of width x height; `repaint` asks for the window to be drawn again.
// Returns 1, 0 for no window or a size below 1 x 1.
int MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t repaint);

// The size of the window's client area (its left and top are 0); 1, or 0
// (outputs untouched) for no window.
int GetWindowClientSize(WindowHandle window, int32_t* width, int32_t* height);

// Where the client area's top-left lies on the desktop; 1, or 0 for no window.
int GetWindowScreenOrigin(WindowHandle window, int32_t* x, int32_t* y);

// The window that has the focus: the main window while it is active, else null.
WindowHandle GetActivePlatformWindow();

// Sends WM_DESTROY to the procedure and closes the window; returns 1, 0 for no window.
int DestroyPlatformWindow(WindowHandle window);

// Appends a message to the queue (safe from any thread); returns 1, 0 when the queue is full.
int PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Posts WM_QUIT with `code` to the queue.
void PostQuitMessage(int32_t code);

// Gathers window-system events into the queue, then copies the first message
// into `out` (and removes it when `remove` is 1). Returns 1, or 0 when the queue is empty. Never waits.
// headless: a look that finds the queue empty moves the virtual clock on by 1 ms,
// so a pump that runs until the queue is empty moves it once.
int PeekWindowMessage(WindowMessage* out, int remove);

// Removes the first message into `out`: returns 1, or 0 when the queue is empty (it never waits).
int GetWindowMessage(WindowMessage* out);

// Makes character messages from key messages: the game reads none, so nothing is made.
void TranslateWindowMessage(const WindowMessage* message);

// Calls the procedure of the message's window; returns its result (0 without a window).
intptr_t DispatchWindowMessage(const WindowMessage* message);

// Sends a message straight to the window's procedure; returns its result.
intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The default processing of a message: WM_CLOSE destroys the window; everything else gives 0.
intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Message boxes: OK only. Returns IDOK once the player closed it (headless: at once,
// after printing "caption: text" on standard error).
enum : uint32_t { MB_OK = 0x0000, MB_ICONERROR = 0x0010, MB_ICONWARNING = 0x0030 };
enum : int32_t { IDOK = 1 };
int32_t ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags);

// The game's texts are 8-bit (Latin-1); system dialogs want UTF-8.
std::string Latin1ToUtf8(const char* text);

// The standard arrow cursor.
CursorHandle ArrowCursor();
// Sets the cursor (null hides it); returns the cursor set before.
CursorHandle SetCursor(CursorHandle cursor);
// The cursor set now.
CursorHandle CurrentCursor();

// Process priority: changes are recorded and otherwise do nothing.
enum : int32_t { NORMAL_PRIORITY_CLASS = 0, HIGH_PRIORITY_CLASS = 1 };
ProcessRef GetCurrentProcess();
// Records the class; returns 1.
int SetPriorityClass(ProcessRef process, int32_t priority_class);
// The last class recorded (NORMAL until the first change) and the number of changes asked for.
int32_t RecordedPriorityClass();
int32_t PriorityChangeCount();

// The screen-saver-active setting: read it, set it (1 on, 0 off).
int32_t GetScreenSaverActive();
void SetScreenSaverActive(int32_t active);

// The fatal filter: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT the filter runs on
// its own stack with a FatalSignalInfo, then the process ends by that signal.
// A second fault inside the filter ends the process at once. Null removes the filter.
struct FatalSignalInfo {
  int signal_number;
  void* fault_address;
};
using FatalFilter = int32_t (*)(FatalSignalInfo* info);
// Installs `filter` (or removes it with null); returns the filter installed before.
FatalFilter SetUnhandledExceptionFilter(FatalFilter filter);
// 1 from the moment a fatal signal starts the filter until the process ends:
// what runs inside it must not wait for a lock another thread may never give up.
int32_t FatalFilterRunning();

// Ends the process with `code` (standard streams flushed, exit handlers run).
[[noreturn]] void EndProcess(uint32_t code);
