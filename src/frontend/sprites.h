// The front end's 640 x 480 frame buffer of 8-bit palette indices and the
// blits that copy rectangles of the sprite sheet's 8-bit pages into it.
#pragma once

#include <cstdint>

constexpr int32_t FRAME_BUFFER8_WIDTH = 640;
constexpr int32_t FRAME_BUFFER8_HEIGHT = 480;
constexpr int32_t SHEET_PAGE_SIZE = 256;  // a sheet page is 256 x 256 indices, rows of 256

// Rows of 640 indices, top row first.
extern uint8_t FrameBuffer8[FRAME_BUFFER8_WIDTH * FRAME_BUFFER8_HEIGHT];
// [destination][source]: the index nearest to the half-and-half mix of the two.
extern uint8_t BlendTable[256][256];
extern uint8_t TransparentIndex;  // the index keyed blits skip
extern uint8_t ClearColourIndex;  // the fill index

// Copies the rectangle (sourceX, sourceY, width, height) of the 8-bit sheet
// page `page` (the texels of its TexturePages record) to (x, y) of the frame
// buffer, skipping TransparentIndex. The source wraps inside the page; the
// destination is clipped to the buffer. A page without texels draws nothing.
void BlitSpriteKeyed(int32_t x, int32_t y, int32_t page, int32_t sourceX, int32_t sourceY,
                     int32_t width, int32_t height);
// The same, each covered pixel becoming BlendTable[destination][source]
// (transparent source pixels leave the destination alone).
void BlitSpriteBlended(int32_t x, int32_t y, int32_t page, int32_t sourceX, int32_t sourceY,
                       int32_t width, int32_t height);
