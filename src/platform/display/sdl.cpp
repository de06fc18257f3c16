// The sdl presenter: the front buffer goes to the main window through a
// streaming texture. In exclusive mode the window covers the desktop and the
// picture is scaled to it with black bars where the shapes differ.
#include <SDL.h>

#include <vector>

#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_present.h"
#include "platform/sdl.h"

namespace {

struct SdlScreen {
  SDL_Window* window = nullptr;  // the window the renderer belongs to
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int32_t texture_width = 0, texture_height = 0;
  uint32_t texture_format = 0;
};

SdlScreen& Screen() {
  static SdlScreen screen;
  return screen;
}

// Zeroing the size goes with the null texture; texture_format may keep its old value, because
// Present tests for a null texture first and then creates a new one.
void DropTexture(SdlScreen& s) {
  if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
  s.texture = nullptr;
  s.texture_width = s.texture_height = 0;
}

void Release() {
  SdlScreen& s = Screen();
  // The texture goes before its renderer, since SDL_DestroyRenderer frees the renderer's textures
  // as well.
  DropTexture(s);
  // A window that went away took its renderer with it.
  if (s.renderer != nullptr && s.window == SdlMainWindow()) SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  s.window = nullptr;
}

SDL_Renderer* Renderer() {
  SdlScreen& s = Screen();
  SDL_Window* window = SdlMainWindow();
  // The renderer is bound to one window, so a changed main window drops everything made for the
  // old one before the new window is recorded.
  if (window != s.window) {
    if (s.window != nullptr) Release();
    s.window = window;
  }
  if (window == nullptr) return nullptr;
  if (s.renderer == nullptr) {
    s.renderer = SDL_CreateRenderer(window, -1, 0);
    // The software renderer is the fallback when no default one can be made. If both fail the
    // pointer stays null, and the next Present tries again.
    if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return s.renderer;
}

void Present(const DDFrame& frame) {
  SDL_Renderer* renderer = Renderer();
  if (renderer == nullptr || frame.width <= 0 || frame.height <= 0) return;
  SdlScreen& s = Screen();
  const uint32_t format = DDFrameTextureLayout(frame.format) == DD_TEXTURE_RGB565 ? SDL_PIXELFORMAT_RGB565
                                                                                   : SDL_PIXELFORMAT_RGB888;
  // A streaming texture has a fixed size and format, so it is reused from frame to frame and
  // rebuilt only when one of them changes, as when 640x480 becomes 800x600.
  if (s.texture == nullptr || s.texture_width != frame.width || s.texture_height != frame.height ||
      s.texture_format != format) {
    DropTexture(s);
    s.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    if (s.texture == nullptr) return;
    s.texture_width = frame.width;
    s.texture_height = frame.height;
    s.texture_format = format;
  }
  void* texels = nullptr;
  int pitch = 0;
  // SDL chooses the pitch of the locked memory, which may differ from the frame's, so the
  // conversion takes both. When the lock fails, this frame is skipped and the texture kept.
  if (SDL_LockTexture(s.texture, nullptr, &texels, &pitch) != 0) return;
  DDFrameToTexture(frame, static_cast<uint8_t*>(texels), pitch);
  SDL_UnlockTexture(s.texture);
  // SDL scales and centres the logical size within the window: a 640x480 frame on 1920x1080 grows
  // 2.25 times to 1440x1080, leaving 240 pixels at each side.
  SDL_RenderSetLogicalSize(renderer, frame.width, frame.height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  // The clear paints the bars, which the copy below does not reach.
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

void SetExclusive(int on, int32_t, int32_t) {
  SDL_Window* window = SdlMainWindow();
  if (window == nullptr) return;
  // This mode keeps the desktop's resolution and only resizes the window, which is why the
  // requested width and height go unused.
  SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int DesktopSize(int32_t* width, int32_t* height) {
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  *width = mode.w;
  *height = mode.h;
  return 1;
}

}  // namespace

const DDPresenter& SdlPresenter() {
  static const DDPresenter presenter = {Present, SetExclusive, DesktopSize, Release};
  return presenter;
}
