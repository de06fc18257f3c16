// The near-clip class of polygon routines: for models that cross the near
// plane (and the sky, every frame). Each routine cuts its polygon in camera
// space at z = NEAR_PLANE_DEPTH, keeps the part in front (z at least that),
// projects it itself and draws it as a fan through the clipping draw call,
// whatever ScreenClipNeeded says. The Glide family snaps to 1/8 pixel, the D3D
// family does not.
//
// DrawPolyTexQuadNearClip is also called by name, on both back ends, by the
// ground quads, headlight pools and car shadows with a corner nearer than the
// plane: they fill cache entries 0..3 with camera-space positions stamped
// with VertexCacheStamp, point the cursor at their own type-5 record and pass
// blend 2 (shadows, ground quads) or 3 (headlight pools).
#pragma once

#include <cstdint>

#include "engine/glide.h"

struct CacheVertex;

// The copies the lit textured gouraud routines queue their shine from.
extern GrVertex ShineVertices[3];

// The edge clippers, one per set of carried values: each appends the kept part
// of the edge from a to b to the clip buffer (clipbuffer.h). The carried
// values of a and of b come in the order of the clipper's name.
void ClipEdgeNear(const CacheVertex* a, const CacheVertex* b);
void ClipEdgeNearIntensity(const CacheVertex* a, const CacheVertex* b, const float a_intensity[1],
                           const float b_intensity[1]);
void ClipEdgeNearST(const CacheVertex* a, const CacheVertex* b, const float a_st[2], const float b_st[2]);
void ClipEdgeNearRGB(const CacheVertex* a, const CacheVertex* b, const float a_rgb[3], const float b_rgb[3]);
void ClipEdgeNearRGBST(const CacheVertex* a, const CacheVertex* b, const float a_rgbst[5], const float b_rgbst[5]);
// r, g, b, s, t, shine s, shine t.
void ClipEdgeNearRGBSTShine(const CacheVertex* a, const CacheVertex* b, const float a_values[7],
                            const float b_values[7]);

void DrawPolyFlatTriNearClip(uint8_t blend);
void DrawPolyFlatQuadNearClip(uint8_t blend);
void DrawPolyGouraudTriNearClip(uint8_t blend);
void DrawPolyGouraudQuadNearClip(uint8_t blend);
void DrawPolyTexTriNearClip(uint8_t blend);
void DrawPolyTexQuadNearClip(uint8_t blend);
void DrawPolyTexGouraudTriNearClip(uint8_t blend);
void DrawPolyTexGouraudQuadNearClip(uint8_t blend);
void DrawPolyLitFlatTriNearClip(uint8_t blend);
void DrawPolyLitFlatQuadNearClip(uint8_t blend);
void DrawPolyLitGouraudTriNearClip(uint8_t blend);
void DrawPolyLitGouraudQuadNearClip(uint8_t blend);
void DrawPolyLitTexTriNearClip(uint8_t blend);
void DrawPolyLitTexQuadNearClip(uint8_t blend);
void DrawPolyLitTexGouraudTriNearClip(uint8_t blend);
void DrawPolyLitTexGouraudQuadNearClip(uint8_t blend);
void DrawPolyFlatTriNearClipD3D(uint8_t blend);
void DrawPolyFlatQuadNearClipD3D(uint8_t blend);
void DrawPolyGouraudTriNearClipD3D(uint8_t blend);
void DrawPolyGouraudQuadNearClipD3D(uint8_t blend);
void DrawPolyTexTriNearClipD3D(uint8_t blend);
void DrawPolyTexQuadNearClipD3D(uint8_t blend);
void DrawPolyTexGouraudTriNearClipD3D(uint8_t blend);
void DrawPolyTexGouraudQuadNearClipD3D(uint8_t blend);
void DrawPolyLitFlatTriNearClipD3D(uint8_t blend);
void DrawPolyLitFlatQuadNearClipD3D(uint8_t blend);
void DrawPolyLitGouraudTriNearClipD3D(uint8_t blend);
void DrawPolyLitGouraudQuadNearClipD3D(uint8_t blend);
void DrawPolyLitTexTriNearClipD3D(uint8_t blend);
void DrawPolyLitTexQuadNearClipD3D(uint8_t blend);
void DrawPolyLitTexGouraudTriNearClipD3D(uint8_t blend);
void DrawPolyLitTexGouraudQuadNearClipD3D(uint8_t blend);
