// What every clip class of polygon routines shares (engine-internal): the
// kind of a type as compile-time facts, reading a record's fields, bringing a
// corner up to date, the corner colours with their lights, the render state
// sent before a draw, the two back-end families (projection and draw calls),
// the trivial reject, the drawing of an outline as triangles and the shine
// feed. A clip class is one template over (kind, family) built from these
// pieces.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/fastmaths.h"
#include "engine/glide.h"
#include "engine/lights.h"
#include "engine/modelprep.h"
#include "engine/polygons.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "engine/texcache.h"
#include "engine/transforms.h"

namespace polykinds {

// --- the kind -------------------------------------------------------------------------

template <uint8_t Kind>
struct PolyKind {
  static_assert(IsValidPolyType(Kind) && Kind < 32, "a kind is a valid opaque type");
  static constexpr PolyLayout layout = PolyLayoutOf(Kind);
  static constexpr int corners = layout.corners;
  static constexpr bool quad = Kind & POLY_QUAD;
  static constexpr bool gouraud = Kind & POLY_GOURAUD;
  static constexpr bool textured = Kind & POLY_TEXTURED;
  static constexpr bool lit = Kind & POLY_LIT;
  static constexpr bool shine = lit && textured && gouraud;  // the car-body glint
};

// --- record fields ----------------------------------------------------------------------

inline int32_t RecordInt(const uint8_t* record, int32_t offset) {
  int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}
inline float RecordFloat(const uint8_t* record, int32_t offset) {
  float value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}
inline int32_t RecordVertex(const uint8_t* record, int corner) { return RecordInt(record, 8 + 4 * corner); }
inline int32_t RecordPlane(const uint8_t* record) { return RecordInt(record, 4); }
inline uint8_t RecordPage(const uint8_t* record) { return record[2]; }

template <uint8_t Kind>
int32_t RecordNormal(const uint8_t* record, int corner) {
  return RecordInt(record, PolyKind<Kind>::layout.normals + 4 * corner);
}
template <uint8_t Kind>
float RecordS(const uint8_t* record, int corner) {
  return RecordFloat(record, PolyKind<Kind>::layout.texCoords + 8 * corner);
}
template <uint8_t Kind>
float RecordT(const uint8_t* record, int corner) {
  return RecordFloat(record, PolyKind<Kind>::layout.texCoords + 8 * corner + 4);
}

// --- corners ---------------------------------------------------------------------------------

// The cache entry of a model vertex, brought up to date once per model: unless
// it carries this model's stamp, the model-space point is copied in and put
// through `Transform` (which stamps it).
template <void (*Transform)(CacheVertex*)>
CacheVertex* CurrentCorner(int32_t index) {
  CacheVertex* v = &VertexCache[index];
  if (v->stamp != VertexCacheStamp) {
    const FloatVector& p = CurrentModelVertices[index];
    v->x = p.x;
    v->y = p.y;
    v->z = p.z;
    Transform(v);
  }
  return v;
}

// --- corner colours ------------------------------------------------------------------------

// Adds the model's point lights at a camera-space position: a linear fall-off
// in the squared distance, each channel capped at 255 after every light.
inline void AddPointLightsAt(float x, float y, float z, float rgb[3]) {
  for (int32_t i = 0; i < ModelLightCount; i++) {
    const PointLight& light = PointLights[ModelLightList[i]];
    const float dx = light.x - x, dy = light.y - y, dz = light.z - z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!(d2 < light.radiusSquared)) continue;
    const float f = (light.radiusSquared - d2) * light.reciprocalRadiusSquared;
    const float add[3] = {f * light.r, f * light.g, f * light.b};
    for (int k = 0; k < 3; k++) {
      rgb[k] += add[k];
      if (rgb[k] > 255.0f) rgb[k] = 255.0f;
    }
  }
}

// The colour of a corner before any shine: the record's colour (per corner
// for the unlit gouraud kinds), times the plane or vertex-normal intensity for
// lit kinds, plus the point lights at the corner for the lit textured kinds
// (when `PointLights`; the far class leaves them out for the one-colour kinds).
template <uint8_t Kind, bool PointLights = true>
void CornerColour(const uint8_t* record, int corner, float x, float y, float z, float rgb[3]) {
  using K = PolyKind<Kind>;
  const int triple = K::layout.colourCount > 1 ? corner : 0;
  for (int k = 0; k < 3; k++) rgb[k] = RecordFloat(record, K::layout.colours + 12 * triple + 4 * k);
  if constexpr (K::lit) {
    const float intensity =
        K::gouraud ? NormalIntensity[RecordNormal<Kind>(record, corner)] : PlaneIntensity[RecordPlane(record)];
    for (int k = 0; k < 3; k++) rgb[k] = intensity * rgb[k];
    if constexpr (K::textured && PointLights) AddPointLightsAt(x, y, z, rgb);
  }
}

// --- render state ----------------------------------------------------------------------------

// The blend argument under BlendModeOverride, sent when it differs from the
// cache (a mode above 3 sends nothing but is kept).
inline void SetPolyBlendMode(uint8_t blend) {
  static constexpr GrAlphaBlendFnc_t FACTORS[4][4] = {
      {GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO},
  };
  // Opaque polygons stay opaque under the override.
  if (blend != 0 && BlendModeOverride != 0) blend = BlendModeOverride;
  if (blend != CurrentBlendMode && blend <= POLY_BLEND_ADDITIVE) {
    const GrAlphaBlendFnc_t* f = FACTORS[blend];
    GlideTable.grAlphaBlendFunction(f[0], f[1], f[2], f[3]);
  }
  CurrentBlendMode = blend;
}

// Colour combine, texture page and blend, in that order. False when a
// textured kind's page is not resident: its old memory holds another page's
// texels now, so nothing is drawn.
template <uint8_t Kind>
bool SetPolyRenderState(const uint8_t* record, uint8_t blend) {
  if constexpr (PolyKind<Kind>::textured) {
    SelectColorCombine(COLOR_COMBINE_TEXTURE);
    if (!BindTexturePage(RecordPage(record))) return false;
  } else {
    SelectColorCombine(COLOR_COMBINE_ITERATED);
  }
  SetPolyBlendMode(blend);
  return true;
}

// --- the back-end families -----------------------------------------------------------------

// The Glide library: positions snapped to 1/8 pixel by adding and removing
// 2^20 under the play rounding mode; grDrawTriangle and guDrawTriangleWithClip.
struct GlideFamily {
  static void Project(CacheVertex* v) { TransformProjectCacheVertex(v); }
  static float ScreenX(float x, float k) { return (SnapCentreX + x * k) - SNAP_BIAS; }
  static float ScreenY(float y, float k) { return (SnapCentreY + y * k) - SNAP_BIAS; }
  static void Draw(const GrVertex* a, const GrVertex* b, const GrVertex* c) { GlideTable.grDrawTriangle(a, b, c); }
  static void DrawClipped(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    GlideTable.guDrawTriangleWithClip(a, b, c);
  }
};

// Our Direct3D implementation: unsnapped, through the depth-variant entries.
struct D3DFamily {
  static void Project(CacheVertex* v) { TransformProjectCacheVertexUnbiased(v); }
  static float ScreenX(float x, float k) { return ScreenCentreX + x * k; }
  static float ScreenY(float y, float k) { return ScreenCentreY + y * k; }
  static void Draw(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    GlideTable.DrawTriangleDepthVariant(a, b, c);
  }
  static void DrawClipped(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    GlideTable.DrawClippedTriangleDepthVariant(a, b, c);
  }
};

template <class Family>
void DrawPolyTriangle(bool clip, const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  if (clip)
    Family::DrawClipped(a, b, c);
  else
    Family::Draw(a, b, c);
}

// --- the reject and the outline ----------------------------------------------------------------

// Wholly left of the screen or wholly above it, by the sign bits of the screen
// positions `position(i)` gives (an x, y pair) for the `count` vertices.
// Nothing is rejected at the right or bottom: the clipping draw call removes
// that.
template <class Position>
bool OffLeftOrTop(int count, Position position) {
  bool left = true, top = true;
  for (int i = 0; i < count; i++) {
    const std::pair<float, float> p = position(i);
    left = left && std::signbit(p.first);
    top = top && std::signbit(p.second);
  }
  return left || top;
}

// The triangles of an outline, as outline vertex numbers in drawing order: a
// triangle is (0, 1, 2); a longer outline is the fan (0, 2, 1), (0, 2, 3),
// (0, 4, 3), (0, 4, 5), as far as it goes. A quad is the first two.
constexpr int MAX_OUTLINE_VERTICES = 6;
constexpr int OUTLINE_TRIANGLE[3] = {0, 1, 2};
constexpr int OUTLINE_FAN[MAX_OUTLINE_VERTICES - 2][3] = {{0, 2, 1}, {0, 2, 3}, {0, 4, 3}, {0, 4, 5}};

// Draws an outline of 3 to 6 vertices through PolyVertices, refilling only the
// slots that change from one triangle to the next. With `draw` false nothing
// is drawn (a shine-only pass). After each triangle `each(order)` runs, with
// PolyVertices holding the triangle and `order` its outline vertex numbers.
template <class Family, class Each>
void DrawOutline(const GrVertex* outline, int count, bool clip, bool draw, Each each) {
  if (count < 3 || count > MAX_OUTLINE_VERTICES) return;
  for (int t = 0; t < count - 2; t++) {
    const int* order = count == 3 ? OUTLINE_TRIANGLE : OUTLINE_FAN[t];
    for (int slot = 0; slot < 3; slot++)
      if (t == 0 || order[slot] != OUTLINE_FAN[t - 1][slot]) PolyVertices[slot] = outline[order[slot]];
    if (draw) DrawPolyTriangle<Family>(clip, &PolyVertices[0], &PolyVertices[1], &PolyVertices[2]);
    each(order);
  }
}

// --- the shine feed ------------------------------------------------------------------------------

// Queues the shine copy of the triangle in PolyVertices, made in `copies`:
// colour ShineIntensity, and each vertex's shine texel coordinates `st` times
// its oow.
inline void QueueShineCopies(const float st[3][2], int32_t clip, GrVertex copies[3]) {
  for (int i = 0; i < 3; i++) {
    copies[i] = PolyVertices[i];
    copies[i].r = copies[i].g = copies[i].b = ShineIntensity;
    copies[i].tmuvtx[0].sow = st[i][0] * copies[i].oow;
    copies[i].tmuvtx[0].tow = st[i][1] * copies[i].oow;
  }
  AddShineTriangle(&copies[0], &copies[1], &copies[2], clip);
}

// The shine texel coordinates of a vertex normal, as floats; false for a
// normal beyond the shine table, which gives no shine.
inline bool ShineTexelsOf(int32_t normal, float st[2]) {
  if (normal < 0 || normal >= SHINE_NORMAL_SLOTS) return false;
  st[0] = static_cast<float>(ShineTexCoords[normal][0]);
  st[1] = static_cast<float>(ShineTexCoords[normal][1]);
  return true;
}

// Queues the shine of the triangle in PolyVertices from its corners' vertex
// normals.
inline void QueueShineTriangle(const int32_t normal[3], int32_t clip) {
  float st[3][2];
  for (int i = 0; i < 3; i++)
    if (!ShineTexelsOf(normal[i], st[i])) return;
  GrVertex copies[3];
  QueueShineCopies(st, clip, copies);
}

}  // namespace polykinds
