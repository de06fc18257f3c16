// Inside the platform layer: what the display device asks of a presenter.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/ddraw.h"

// A rectangle of surface memory to show.
struct DDFrame {
  const uint8_t* pixels;  // the first pixel of the rectangle
  int32_t width, height;
  int32_t pitch;          // bytes from one row to the next
  DDPIXELFORMAT format;   // R5G6B5 or X8R8G8B8 (any RGB masks are read)
};

struct DDPresenter {
  // Shows the frame: the whole window, scaled and letterboxed in exclusive mode.
  void (*present)(const DDFrame& frame);
  // Exclusive full-screen presentation on (a desktop-sized window) or off.
  void (*set_exclusive)(int on, int32_t width, int32_t height);
  // The desktop's size; 0 when unknown.
  int (*desktop_size)(int32_t* width, int32_t* height);
  // Lets go of everything presenting holds (no display object alive).
  void (*release)();
};

// The layouts a frame is shown through: R5G6B5 frames as they are, every
// other layout widened to X8R8G8B8.
enum DDTextureLayout : int32_t { DD_TEXTURE_RGB565, DD_TEXTURE_XRGB8888 };
DDTextureLayout DDFrameTextureLayout(const DDPIXELFORMAT& format);
// The present path's conversion: the frame written into texture memory of
// its layout, rows `pitch` bytes apart.
void DDFrameToTexture(const DDFrame& frame, uint8_t* texture, int32_t pitch);

const DDPresenter& SdlPresenter();
const DDPresenter& HeadlessPresenter();

// The headless presenter's copy of the last frame (0x00RRGGBB per pixel).
int HeadlessReadFrame(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);
