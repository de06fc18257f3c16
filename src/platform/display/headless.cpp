// The headless presenter: nothing is shown; the last frame is kept for tests.
#include <cstring>
#include <vector>

#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_present.h"

namespace {

struct HeadlessScreen {
  std::vector<uint8_t> pixels;  // the last frame, rows back to back
  int32_t width = 0, height = 0, bytes = 0;
  DDPIXELFORMAT format{};
};

// The static local is built on first use and keeps width 0 until a frame has been presented, which
// is how HeadlessReadFrame knows that there is nothing to read.
HeadlessScreen& Screen() {
  static HeadlessScreen screen;
  return screen;
}

void Present(const DDFrame& frame) {
  HeadlessScreen& s = Screen();
  s.width = frame.width;
  s.height = frame.height;
  s.format = frame.format;
  s.bytes = static_cast<int32_t>(frame.format.dwRGBBitCount / 8);
  // Only the visible bytes of a row are kept, so the source pitch drops out: a 100-pixel row of 16
  // bits takes 200 bytes here, even when the frame's rows lie 256 bytes apart.
  const size_t row = static_cast<size_t>(frame.width) * static_cast<size_t>(s.bytes);
  s.pixels.resize(row * static_cast<size_t>(frame.height));
  for (int32_t y = 0; y < frame.height; ++y)
    std::memcpy(s.pixels.data() + row * static_cast<size_t>(y),
                frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch), row);
}

void SetExclusive(int, int32_t, int32_t) {}

int DesktopSize(int32_t* width, int32_t* height) {
  *width = 1024;
  *height = 768;
  return 1;
}

void Release() {}

}  // namespace

const DDPresenter& HeadlessPresenter() {
  static const DDPresenter presenter = {Present, SetExclusive, DesktopSize, Release};
  return presenter;
}

int HeadlessReadFrame(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
  const HeadlessScreen& s = Screen();
  if (s.width == 0 || pixels == nullptr) return 0;
  pixels->resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
  for (size_t i = 0; i < pixels->size(); ++i) {
    // Starting from zero matters because memcpy fills only s.bytes of the four: on a little-endian
    // machine a 2-byte pixel lands in the low half and the upper half stays clear for the format's
    // masks.
    uint32_t v = 0;
    std::memcpy(&v, s.pixels.data() + i * static_cast<size_t>(s.bytes), static_cast<size_t>(s.bytes));
    (*pixels)[i] = DDPixelToRgb(v, s.format);
  }
  if (width != nullptr) *width = s.width;
  if (height != nullptr) *height = s.height;
  return 1;
}
