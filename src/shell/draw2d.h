// 2D screen primitives and screenshots.
#pragma once

#include <cstdint>

struct TextureArea;

// Rectangles in screen pixels; colours 0xRRGGBB.
void DrawFlatRect(float x, float y, float width, float height, uint32_t colour);
void DrawAdditiveRect(float x, float y, float width, float height, uint32_t colour);
// Corners top-left, bottom-right, bottom-left, top-right, each r, g, b.
void DrawShadedRect(float x, float y, float width, float height,
                    uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1,
                    uint8_t r2, uint8_t g2, uint8_t b2, uint8_t r3, uint8_t g3, uint8_t b3);
// 640 x 480 virtual coordinates; corners top-left, top-right, bottom-right, bottom-left.
void DrawShadedRectScaled(float x, float y, float width, float height,
                          uint32_t topLeft, uint32_t topRight, uint32_t bottomRight, uint32_t bottomLeft);
// Maps 640 x 480 virtual coordinates into the current view.
void ScaleToScreen(float* x, float* y);
// A textured rectangle showing the area, tinted, in blend mode 0..3.
void DrawSpriteRect(float x, float y, float scaleX, float scaleY, const TextureArea* area,
                    uint8_t r, uint8_t g, uint8_t b, int32_t blend);
// Writes the next "PIC_%04d.BMP".
void SaveScreenshot();
// Reads the displayed frame into width x height x 3 bytes.
void ReadBackBufferRGB(uint8_t* destination);
