// 2D screen primitives and screenshots.
//
// Every primitive is two triangles through GlideTable. They keep the shared
// render-state caches of the 3D screen (CurrentColorCombine, CurrentBlendMode,
// CurrentTexturePage) so that consecutive HUD elements send no repeated state.
#pragma once

#include <cstdint>

#include "engine/glidewrap.h"

struct TextureArea;
struct FrameBufferLock;
struct GrVertex;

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
// Maps 640 x 480 virtual coordinates into the current (possibly shrunk) view,
// centred on the screen.
void ScaleToScreen(float* x, float* y);
// A line in 640 x 480 virtual coordinates, colour 0xRRGGBB.
void Draw2DLine(float x0, float y0, float x1, float y1, uint32_t colour);
// A textured rectangle showing the area, tinted, in blend mode 0..3 (a higher
// mode keeps the blend last sent). A negative scale mirrors the sprite about
// (x, y). A null area, or one whose page is not resident, draws nothing.
void DrawSpriteRect(float x, float y, float scaleX, float scaleY, const TextureArea* area,
                    uint8_t r, uint8_t g, uint8_t b, int32_t blend);

// Writes the next "PIC_%04d.BMP" (the first free number from PIC_0001 on),
// a 24-bit BMP of the displayed frame. Nothing is written, and the number is
// kept, when the file cannot be created, the buffer cannot be allocated or the
// frame cannot be read.
void SaveScreenshot();
// Reads the displayed frame into Screen3DWidth x Screen3DHeight x 3 bytes:
// blue, green, red, rows from the bottom of the screen up. 1, or 0 when the
// front buffer cannot be read.
int32_t ReadBackBufferRGB(uint8_t* destination);
// Converts a locked frame buffer (16 or 32 bits, the lock's masks and stride,
// top row first) into blue, green, red bytes, rows from the bottom up, `width`
// x 3 bytes a row. 0 for a layout it cannot read.
int32_t ConvertLockedPixels(const FrameBufferLock& lock, int32_t width, int32_t height, uint8_t* destination);
// Debug dump of a grid of cells as an 8-bit BMP (1 for 0..0x3FFF, 4 for
// 0x4000, 2 above, 0 for negative values); the first row is the bottom row.
// 1 when written.
int32_t WriteCellGridBmp(const char* path, const int16_t* values, int32_t width, int32_t height);

// The state calls shared by every 2D drawer: each sends only when the cache differs.
// The 1/w of 2D vertices: 1.0 under the Glide library, 1/64 on the Direct3D back end.
float Vertex2DDepth();
// An opaque vertex at screen position (x, y) in colour (r, g, b) with 1/w
// `oow`; everything else (depth, texture coordinates) 0.
GrVertex MakeScreenVertex(float x, float y, float r, float g, float b, float oow);
// CurrentColorCombine 0 (iterated colour) or 4 (texture times iterated colour).
void SetColorCombine2D(int32_t combine);
// CurrentBlendMode 0 opaque, 1 darken by alpha, 2 darken by colour, 3 additive;
// other values send nothing.
void SetBlendMode2D(int32_t mode);
