// The far-clip class of polygon routines: for models wholly beyond the near
// plane that cross the far one. Each routine cuts its polygon in camera space
// at z = DrawDistance, keeps the part inside (z at most that), projects it
// itself and draws it as a fan through the clipping draw call, whatever
// ScreenClipNeeded says. Against the other classes: the untextured gouraud
// kinds are not drawn at all (their table rows hold SkipPolyRecord), lit
// textured triangles and quads take no point lights, and there is no shine.
#pragma once

#include <cstdint>

struct CacheVertex;

// The edge clippers, one per set of carried values: each appends the kept part
// of the edge from a to b to the clip buffer (clipbuffer.h). The carried
// values of a and of b come in the order of the clipper's name.
void ClipEdgeFar(const CacheVertex* a, const CacheVertex* b);
void ClipEdgeFarST(const CacheVertex* a, const CacheVertex* b, const float a_st[2], const float b_st[2]);
void ClipEdgeFarRGBST(const CacheVertex* a, const CacheVertex* b, const float a_rgbst[5], const float b_rgbst[5]);

void DrawPolyFlatTriFarClip(uint8_t blend);
void DrawPolyFlatQuadFarClip(uint8_t blend);
void DrawPolyTexTriFarClip(uint8_t blend);
void DrawPolyTexQuadFarClip(uint8_t blend);
void DrawPolyTexGouraudTriFarClip(uint8_t blend);
void DrawPolyTexGouraudQuadFarClip(uint8_t blend);
void DrawPolyLitFlatTriFarClip(uint8_t blend);
void DrawPolyLitFlatQuadFarClip(uint8_t blend);
void DrawPolyLitTexTriFarClip(uint8_t blend);
void DrawPolyLitTexQuadFarClip(uint8_t blend);
void DrawPolyLitTexGouraudTriFarClip(uint8_t blend);
void DrawPolyLitTexGouraudQuadFarClip(uint8_t blend);
void DrawPolyFlatTriFarClipD3D(uint8_t blend);
void DrawPolyFlatQuadFarClipD3D(uint8_t blend);
void DrawPolyTexTriFarClipD3D(uint8_t blend);
void DrawPolyTexQuadFarClipD3D(uint8_t blend);
void DrawPolyTexGouraudTriFarClipD3D(uint8_t blend);
void DrawPolyTexGouraudQuadFarClipD3D(uint8_t blend);
void DrawPolyLitFlatTriFarClipD3D(uint8_t blend);
void DrawPolyLitFlatQuadFarClipD3D(uint8_t blend);
void DrawPolyLitTexTriFarClipD3D(uint8_t blend);
void DrawPolyLitTexQuadFarClipD3D(uint8_t blend);
void DrawPolyLitTexGouraudTriFarClipD3D(uint8_t blend);
void DrawPolyLitTexGouraudQuadFarClipD3D(uint8_t blend);
