/*
 * Copies texel rectangles between two 256 x 256 pages a row at a time, after clipping each row
 * against both pages. The two public copies differ only in the texel size they pass on, which
 * scales the byte offsets and row lengths.
 */
#include "car/damage.h"

#include <cstring>

static constexpr int32_t PAGE_SIDE = 256;

// not built yet
int32_t HubcapAttached[HUBCAP_COUNT] = {1, 1, 1, 1};

// not built yet
void InitDamageTexturePage() {}

// not built yet
void UpdateCarDamageTextures(int32_t) {}

// not built yet
void FreeDamageTexturePage() {}

// not built yet
void ResetHubcaps() {
  for (int32_t& attached : HubcapAttached) attached = 1;
}

// Rows of `bytes`-byte texels, each clipped to both pages.
static void CopyTexelRect(const uint8_t* from, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* to,
                          int32_t toX, int32_t toY, int32_t bytes) {
  if (from == nullptr || to == nullptr) return;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t sy = y + row, dy = toY + row;
    if (sy < 0 || dy < 0 || sy >= PAGE_SIDE || dy >= PAGE_SIDE) continue;
    int32_t sx = x, dx = toX, n = width;
    // Both starts move by the larger overhang so that source and target texels stay paired: x = -3
    // and toX = 5 give skip = 3, so sx = 0, dx = 8 and n = width - 3.
    if (sx < 0 || dx < 0) {
      const int32_t skip = -(sx < dx ? sx : dx);
      sx += skip;
      dx += skip;
      n -= skip;
    }
    if (sx + n > PAGE_SIDE) n = PAGE_SIDE - sx;
    if (dx + n > PAGE_SIDE) n = PAGE_SIDE - dx;
    if (n <= 0) continue;
    // memmove, since source and target spans of a row may overlap within one page.
    std::memmove(to + (dy * PAGE_SIDE + dx) * bytes, from + (sy * PAGE_SIDE + sx) * bytes, static_cast<size_t>(n * bytes));
  }
}

void CopyTexelRect16(const uint8_t* from, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* to,
                     int32_t toX, int32_t toY) {
  CopyTexelRect(from, x, y, width, height, to, toX, toY, 2);
}

void CopyTexelRect8(const uint8_t* from, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* to,
                    int32_t toX, int32_t toY) {
  CopyTexelRect(from, x, y, width, height, to, toX, toY, 1);
}
