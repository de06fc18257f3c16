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
  std::vector<uint32_t> scratch;  // frames in formats SDL is not given directly
};

SdlScreen& Screen() {
  static SdlScreen screen;
  return screen;
}

void DropTexture(SdlScreen& s) {
  if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
  s.texture = nullptr;
  s.texture_width = s.texture_height = 0;
}

void Release() {
  SdlScreen& s = Screen();
  DropTexture(s);
  // A window that went away took its renderer with it.
  if (s.renderer != nullptr && s.window == SdlMainWindow()) SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  s.window = nullptr;
}

SDL_Renderer* Renderer() {
  SdlScreen& s = Screen();
  SDL_Window* window = SdlMainWindow();
  if (window != s.window) {
    if (s.window != nullptr) Release();
    s.window = window;
  }
  if (window == nullptr) return nullptr;
  if (s.renderer == nullptr) {
    s.renderer = SDL_CreateRenderer(window, -1, 0);
    if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return s.renderer;
}

bool Is(const DDPIXELFORMAT& f, uint32_t bits, uint32_t r, uint32_t g, uint32_t b) {
  return f.dwRGBBitCount == bits && f.dwRBitMask == r && f.dwGBitMask == g && f.dwBBitMask == b;
}

void Present(const DDFrame& frame) {
  SDL_Renderer* renderer = Renderer();
  if (renderer == nullptr || frame.width <= 0 || frame.height <= 0) return;
  SdlScreen& s = Screen();
  const void* pixels = frame.pixels;
  int pitch = frame.pitch;
  uint32_t format = SDL_PIXELFORMAT_RGB888;
  if (Is(frame.format, 16, 0xF800, 0x07E0, 0x001F)) {
    format = SDL_PIXELFORMAT_RGB565;
  } else if (!Is(frame.format, 32, 0xFF0000, 0x00FF00, 0x0000FF)) {
    // Any other layout is widened to 0x00RRGGBB first.
    const int32_t bytes = static_cast<int32_t>(frame.format.dwRGBBitCount / 8);
    s.scratch.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    for (int32_t y = 0; y < frame.height; ++y) {
      const uint8_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
      for (int32_t x = 0; x < frame.width; ++x) {
        uint32_t v = 0;
        SDL_memcpy(&v, row + static_cast<size_t>(x) * static_cast<size_t>(bytes), static_cast<size_t>(bytes));
        s.scratch[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)] =
            DDPixelToRgb(v, frame.format);
      }
    }
    pixels = s.scratch.data();
    pitch = frame.width * 4;
  }
  if (s.texture == nullptr || s.texture_width != frame.width || s.texture_height != frame.height ||
      s.texture_format != format) {
    DropTexture(s);
    s.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    if (s.texture == nullptr) return;
    s.texture_width = frame.width;
    s.texture_height = frame.height;
    s.texture_format = format;
  }
  SDL_UpdateTexture(s.texture, nullptr, pixels, pitch);
  SDL_RenderSetLogicalSize(renderer, frame.width, frame.height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

void SetExclusive(int on, int32_t, int32_t) {
  SDL_Window* window = SdlMainWindow();
  if (window == nullptr) return;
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
