// The front end's sprite sheet blits into its 640-pixel-wide 8-bit frame buffer.
#pragma once

#include <cstdint>

// Copies a rectangle of an 8-bit sheet page, skipping the transparent colour.
void BlitSpriteKeyed(int32_t x, int32_t y, int32_t page, int32_t sourceX, int32_t sourceY,
                     int32_t width, int32_t height);
// The same, each pixel mixed half and half with the frame buffer.
void BlitSpriteBlended(int32_t x, int32_t y, int32_t page, int32_t sourceX, int32_t sourceY,
                       int32_t width, int32_t height);
