#include "frontend/sprites.h"

#include "engine/texcache.h"

uint8_t FrameBuffer8[FRAME_BUFFER8_WIDTH * FRAME_BUFFER8_HEIGHT] = {};

// The front end's palette set-up fills these.
// not built yet
uint8_t BlendTable[256][256] = {};
uint8_t TransparentIndex = 113;
uint8_t ClearColourIndex = 255;

namespace {

// The part of a blit that lands inside the frame buffer, and where it starts on the page.
struct BlitSpan {
  const uint8_t* page;
  int32_t x, y, width, height;
  int32_t sourceX, sourceY;
};

// Texts can be centred or right-aligned past the buffer's edges, and a glyph
// may name a page the current sheet does not have: both are cut here.
bool ClipBlit(int32_t x, int32_t y, int32_t page, int32_t sourceX, int32_t sourceY, int32_t width,
              int32_t height, BlitSpan* span) {
  if (page < 0 || page >= TEXTURE_PAGE_COUNT || TexturePages[page].data == nullptr) return false;
  int64_t left = x, top = y;
  int64_t right = left + width, bottom = top + height;
  int64_t skipX = 0, skipY = 0;
  if (left < 0) {
    skipX = -left;
    left = 0;
  }
  if (top < 0) {
    skipY = -top;
    top = 0;
  }
  if (right > FRAME_BUFFER8_WIDTH) right = FRAME_BUFFER8_WIDTH;
  if (bottom > FRAME_BUFFER8_HEIGHT) bottom = FRAME_BUFFER8_HEIGHT;
  if (left >= right || top >= bottom) return false;
  span->page = TexturePages[page].data;
  span->x = static_cast<int32_t>(left);
  span->y = static_cast<int32_t>(top);
  span->width = static_cast<int32_t>(right - left);
  span->height = static_cast<int32_t>(bottom - top);
  span->sourceX = static_cast<int32_t>((sourceX + skipX) & (SHEET_PAGE_SIZE - 1));
  span->sourceY = static_cast<int32_t>((sourceY + skipY) & (SHEET_PAGE_SIZE - 1));
  return true;
}

template <typename Mix>
void BlitSpan8(const BlitSpan& s, Mix mix) {
  for (int32_t row = 0; row < s.height; ++row) {
    const uint8_t* source = s.page + ((s.sourceY + row) & (SHEET_PAGE_SIZE - 1)) * SHEET_PAGE_SIZE;
    uint8_t* dest = FrameBuffer8 + (s.y + row) * FRAME_BUFFER8_WIDTH + s.x;
    for (int32_t col = 0; col < s.width; ++col) {
      const uint8_t texel = source[(s.sourceX + col) & (SHEET_PAGE_SIZE - 1)];
      if (texel != TransparentIndex) dest[col] = mix(dest[col], texel);
    }
  }
}

}  // namespace

void BlitSpriteKeyed(int32_t x, int32_t y, int32_t page, int32_t sourceX, int32_t sourceY, int32_t width,
                     int32_t height) {
  BlitSpan span;
  if (!ClipBlit(x, y, page, sourceX, sourceY, width, height, &span)) return;
  BlitSpan8(span, [](uint8_t, uint8_t texel) { return texel; });
}

void BlitSpriteBlended(int32_t x, int32_t y, int32_t page, int32_t sourceX, int32_t sourceY, int32_t width,
                       int32_t height) {
  BlitSpan span;
  if (!ClipBlit(x, y, page, sourceX, sourceY, width, height, &span)) return;
  BlitSpan8(span, [](uint8_t dest, uint8_t texel) { return BlendTable[dest][texel]; });
}
