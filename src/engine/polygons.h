// The polygon routines: one per polygon kind, clip class and back end, each
// drawing the PolyRecord at the polygon cursor and moving the cursor on. The
// renderers reach them through the routine tables (polytables.h); the ground
// quads, headlight pools and car shadows call DrawPolyTexQuad by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/glide.h"
#include "engine/modelprep.h"

// The record being drawn; every routine advances it by its record size.
extern const uint8_t* PolyCursor;
// The three scratch vertices of the triangle being drawn.
extern GrVertex PolyVertices[3];
// Non-zero: replaces every non-zero blend argument (the blended map objects
// and the helicopter rotor set 2).
extern uint8_t BlendModeOverride;

// Blend modes of the polygon routines (grAlphaBlendFunction's four factors).
enum : uint8_t {
  POLY_BLEND_OPAQUE = 0,        // ONE, ZERO, ONE, ZERO
  POLY_BLEND_DARKEN_ALPHA = 1,  // ZERO, ONE_MINUS_SRC_ALPHA, ONE, ZERO
  POLY_BLEND_DARKEN = 2,        // ZERO, ONE_MINUS_SRC_COLOR, ONE, ZERO
  POLY_BLEND_ADDITIVE = 3,      // ONE, ONE, ONE, ZERO
};

// A type-5 record (textured quad) as the ground-quad drawers build their own.
struct PolyTexQuadRecord {
  PolyRecord head;   // type 5, page, vertex indices 0..3 of the cache
  float st[4][2];    // texel coordinates per corner
  float rgb[3];
};
static_assert(sizeof(PolyTexQuadRecord) == 68);

// Draws nothing and advances the cursor by the record's size.
void SkipPolyRecord(uint8_t blend);

// The sixteen kinds as X(name stem, kind), for defining each class's routines
// and filling its tables: the twelve the far class draws, then the four
// untextured gouraud kinds it steps over.
#define POLY_FAR_DRAWN_KINDS(X)                                                                           \
  X(DrawPolyFlatTri, 0) X(DrawPolyFlatQuad, 1) X(DrawPolyTexTri, 4) X(DrawPolyTexQuad, 5)                  \
  X(DrawPolyTexGouraudTri, 6) X(DrawPolyTexGouraudQuad, 7) X(DrawPolyLitFlatTri, 16)                      \
  X(DrawPolyLitFlatQuad, 17) X(DrawPolyLitTexTri, 20) X(DrawPolyLitTexQuad, 21)                           \
  X(DrawPolyLitTexGouraudTri, 22) X(DrawPolyLitTexGouraudQuad, 23)
#define POLY_UNTEXTURED_GOURAUD_KINDS(X) \
  X(DrawPolyGouraudTri, 2) X(DrawPolyGouraudQuad, 3) X(DrawPolyLitGouraudTri, 18) X(DrawPolyLitGouraudQuad, 19)
#define POLY_KINDS(X) POLY_FAR_DRAWN_KINDS(X) POLY_UNTEXTURED_GOURAUD_KINDS(X)

// The unclipped class: every corner is projected through the vertex cache.
// The Glide family snaps screen positions to 1/8 pixel and draws with
// grDrawTriangle (guDrawTriangleWithClip while ScreenClipNeeded); the D3D
// family projects unsnapped and draws through the depth-variant entries.
// DrawPolyTexQuad is the one called by name, on both back ends: its callers
// fill cache entries 0..3 (current stamp, projected), set ScreenClipNeeded and
// point the cursor at their own type-5 record.
void DrawPolyFlatTri(uint8_t blend);
void DrawPolyFlatQuad(uint8_t blend);
void DrawPolyGouraudTri(uint8_t blend);
void DrawPolyGouraudQuad(uint8_t blend);
void DrawPolyTexTri(uint8_t blend);
void DrawPolyTexQuad(uint8_t blend);
void DrawPolyTexGouraudTri(uint8_t blend);
void DrawPolyTexGouraudQuad(uint8_t blend);
void DrawPolyLitFlatTri(uint8_t blend);
void DrawPolyLitFlatQuad(uint8_t blend);
void DrawPolyLitGouraudTri(uint8_t blend);
void DrawPolyLitGouraudQuad(uint8_t blend);
void DrawPolyLitTexTri(uint8_t blend);
void DrawPolyLitTexQuad(uint8_t blend);
void DrawPolyLitTexGouraudTri(uint8_t blend);
void DrawPolyLitTexGouraudQuad(uint8_t blend);
void DrawPolyFlatTriD3D(uint8_t blend);
void DrawPolyFlatQuadD3D(uint8_t blend);
void DrawPolyGouraudTriD3D(uint8_t blend);
void DrawPolyGouraudQuadD3D(uint8_t blend);
void DrawPolyTexTriD3D(uint8_t blend);
void DrawPolyTexQuadD3D(uint8_t blend);
void DrawPolyTexGouraudTriD3D(uint8_t blend);
void DrawPolyTexGouraudQuadD3D(uint8_t blend);
void DrawPolyLitFlatTriD3D(uint8_t blend);
void DrawPolyLitFlatQuadD3D(uint8_t blend);
void DrawPolyLitGouraudTriD3D(uint8_t blend);
void DrawPolyLitGouraudQuadD3D(uint8_t blend);
void DrawPolyLitTexTriD3D(uint8_t blend);
void DrawPolyLitTexQuadD3D(uint8_t blend);
void DrawPolyLitTexGouraudTriD3D(uint8_t blend);
void DrawPolyLitTexGouraudQuadD3D(uint8_t blend);
