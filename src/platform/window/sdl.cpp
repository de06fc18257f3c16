// The sdl window: one borderless SDL window, its events turned into the
// window procedure's messages, SDL message boxes.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl.h"
#include "platform/window/window_backend.h"

static SDL_Window* g_sdl_window = nullptr;
static int32_t g_screen_saver_without_video = 1;

SDL_Window* SdlMainWindow() { return g_sdl_window; }

static bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Without a display there is no game to show: say so, point at the way to
// run without a window, and end with an error status.
[[noreturn]] static void NoDisplay(const char* why) {
  std::fprintf(stderr,
               "Tavren: no display to open the game's window on (%s).\n"
               "Start it where DISPLAY or WAYLAND_DISPLAY names a display, or run it with TAVREN_HEADLESS=1 "
               "for no window.\n",
               why);
  EndProcess(1);
}

// SDL's drivers that show nothing: it falls back to them when no display can
// be reached, and the game would then run with no window until killed. Only a
// player who asks for one by name (SDL_VIDEODRIVER) gets it.
static bool IsInvisibleDriver(const char* driver) {
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

static bool StartVideo() {
  if (VideoUp()) return true;
  // Leave the screen saver as the system has it: the game switches it off
  // itself and puts the setting back when it ends.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) NoDisplay(SDL_GetError());
  if (IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
    char why[96];
    std::snprintf(why, sizeof why, "SDL found only its \"%s\" driver, which shows nothing",
                  SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "none");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    NoDisplay(why);
  }
  static bool quit_registered = false;
  if (!quit_registered) std::atexit(SDL_Quit);
  quit_registered = true;
  return true;
}

static int OpenWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!StartVideo()) return 0;
  g_sdl_window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (g_sdl_window == nullptr) {
    std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    return 0;
  }
  return 1;
}

static void ShowWindow(int visible) {
  if (g_sdl_window == nullptr) return;
  if (visible) {
    SDL_ShowWindow(g_sdl_window);
    SDL_RaiseWindow(g_sdl_window);
  } else {
    SDL_HideWindow(g_sdl_window);
  }
}

static void MoveBackendWindow(int32_t x, int32_t y, int32_t width, int32_t height, int) {
  // A moved or resized window is presented again with the next frame, so the
  // repaint request needs nothing more.
  if (g_sdl_window == nullptr) return;
  // A maximised window ignores a new size until it is restored.
  if (SDL_GetWindowFlags(g_sdl_window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(g_sdl_window);
  SDL_SetWindowPosition(g_sdl_window, x, y);
  SDL_SetWindowSize(g_sdl_window, width, height);
}

// A borderless window: its client area is the whole window.
static int GetGeometry(int32_t* width, int32_t* height, int32_t* x, int32_t* y) {
  if (g_sdl_window == nullptr) return 0;
  int w = 0, h = 0, px = 0, py = 0;
  SDL_GetWindowSize(g_sdl_window, &w, &h);
  SDL_GetWindowPosition(g_sdl_window, &px, &py);
  *width = w;
  *height = h;
  *x = px;
  *y = py;
  return 1;
}

static void MaximiseWindow() {
  if (g_sdl_window == nullptr) return;
  SDL_MaximizeWindow(g_sdl_window);
  SDL_RaiseWindow(g_sdl_window);
}

static void CloseWindow() {
  if (g_sdl_window != nullptr) SDL_DestroyWindow(g_sdl_window);
  g_sdl_window = nullptr;
}

static void HandleWindowEvent(const SDL_WindowEvent& e) {
  if (g_sdl_window == nullptr || e.windowID != SDL_GetWindowID(g_sdl_window)) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: PostWindowEvent(WINDOW_EVENT_FOCUS_GAINED, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: PostWindowEvent(WINDOW_EVENT_FOCUS_LOST, 0, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED: PostWindowEvent(WINDOW_EVENT_MINIMISED, 0, 0); break;
    case SDL_WINDOWEVENT_RESTORED: PostWindowEvent(WINDOW_EVENT_RESTORED, 0, 0); break;
    case SDL_WINDOWEVENT_MOVED: PostWindowEvent(WINDOW_EVENT_MOVED, e.data1, e.data2); break;
    case SDL_WINDOWEVENT_CLOSE: PostWindowEvent(WINDOW_EVENT_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_ENTER: PostCursorRequest(); break;
    default: break;
  }
}

static void HandleKeyEvent(const SDL_KeyboardEvent& e) {
  if (e.repeat) return;
  // Alt combinations and F10 are the system keys.
  int system_key = (e.keysym.mod & KMOD_ALT) != 0 || e.keysym.sym == SDLK_F10;
  PostWindowEvent(e.type == SDL_KEYDOWN ? WINDOW_EVENT_KEY_DOWN : WINDOW_EVENT_KEY_UP,
                  static_cast<int32_t>(e.keysym.scancode), system_key);
}

// The system clock moves by itself.
static void QueueFoundEmpty() {}

static void PumpEvents() {
  if (!VideoUp()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: HandleKeyEvent(e.key); break;
      case SDL_QUIT: PostWindowEvent(WINDOW_EVENT_CLOSE, 0, 0); break;
      default: break;
    }
  }
}

static int ShowBox(const char* text, const char* caption, uint32_t flags, int owned) {
  uint32_t kind = SDL_MESSAGEBOX_INFORMATION;
  if ((flags & 0xF0u) == MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
  if ((flags & 0xF0u) == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;
  SDL_Window* parent = owned ? g_sdl_window : nullptr;
  return SDL_ShowSimpleMessageBox(kind, Latin1ToUtf8(caption).c_str(), Latin1ToUtf8(text).c_str(), parent) == 0;
}

static void ShowCursor(int visible) {
  if (VideoUp()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

static int32_t GetScreenSaver() {
  if (!VideoUp()) return g_screen_saver_without_video;
  return SDL_IsScreenSaverEnabled() ? 1 : 0;
}

static void SetScreenSaver(int32_t active) {
  if (!VideoUp()) {
    g_screen_saver_without_video = active;
    return;
  }
  if (active) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

const WindowBackend& SdlWindowBackend() {
  static const WindowBackend backend = {OpenWindow,     ShowWindow,  MoveBackendWindow, GetGeometry,
                                        MaximiseWindow, CloseWindow, PumpEvents,        QueueFoundEmpty,
                                        ShowBox,        ShowCursor,  GetScreenSaver,    SetScreenSaver};
  return backend;
}
