// What the near-clip and far-clip classes of polygon routines share
// (engine-internal): the sets of values an edge clipper carries, the edge
// clipper over a plane and a set, and the routine of a kind on a back-end
// family, which brings its corners into camera space, cuts the outline at the
// class's plane, projects what is left and draws it as a fan.
//
// A class is a struct with:
//   Plane                 static bool Inside(float z), static float Depth()
//   pointLights           the lit textured kinds of one colour take the point
//                         lights (the lit textured gouraud kinds always do)
//   shine                 the lit textured gouraud kinds feed the shine queue
//                         (then also static GrVertex* ShineCopies())
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/maths.h"
#include "engine/clipbuffer.h"
#include "engine/polykinds.h"
#include "engine/transforms.h"

namespace clipkinds {

static_assert(CLIP_VERTEX_CAPACITY == polykinds::MAX_OUTLINE_VERTICES, "every clipped outline can be drawn");

// --- carried sets ----------------------------------------------------------------------

// The ClipVertex fields an edge clipper interpolates besides the position, in
// the order its carried values come.
template <float ClipVertex::*... Fields>
struct Carry {
  static constexpr int count = sizeof...(Fields);
  static constexpr std::array<float ClipVertex::*, sizeof...(Fields)> fields = {Fields...};
  static constexpr bool Has(float ClipVertex::*field) {
    for (float ClipVertex::*f : fields)
      if (f == field) return true;
    return false;
  }
};

using CarryNone = Carry<>;
using CarryIntensity = Carry<&ClipVertex::intensity>;
using CarryST = Carry<&ClipVertex::s, &ClipVertex::t>;
using CarryRGB = Carry<&ClipVertex::r, &ClipVertex::g, &ClipVertex::b>;
using CarryRGBST = Carry<&ClipVertex::r, &ClipVertex::g, &ClipVertex::b, &ClipVertex::s, &ClipVertex::t>;
using CarryRGBSTShine = Carry<&ClipVertex::r, &ClipVertex::g, &ClipVertex::b, &ClipVertex::s, &ClipVertex::t,
                              &ClipVertex::shineS, &ClipVertex::shineT>;

// --- the edge clipper ----------------------------------------------------------------------

// Appends a corner with its carried values. A full buffer takes nothing more.
template <class Set>
void AppendClipCorner(const CacheVertex* v, const float* values) {
  if (ClipVertexCount >= CLIP_VERTEX_CAPACITY) return;
  ClipVertex* w = ClipVertexWrite;
  w->x = v->x;
  w->y = v->y;
  w->z = v->z;
  for (int i = 0; i < Set::count; i++) w->*Set::fields[i] = values[i];
  ClipVertexWrite++;
  ClipVertexCount++;
}

// Appends the crossing of the plane at `depth` on the edge from `p`, the end
// in front, towards `q`. Starting from the end in front whichever way the edge
// is walked gives two polygons sharing the edge the same crossing to the bit.
template <class Set>
void AppendClipCrossing(const CacheVertex* p, const CacheVertex* q, const float* pv, const float* qv, float depth) {
  if (ClipVertexCount >= CLIP_VERTEX_CAPACITY) return;
  ClipVertex* w = ClipVertexWrite;
  const float t = (p->z - depth) / (p->z - q->z);
  w->x = p->x - (p->x - q->x) * t;
  w->y = p->y - (p->y - q->y) * t;
  w->z = depth;
  for (int i = 0; i < Set::count; i++) w->*Set::fields[i] = pv[i] - (pv[i] - qv[i]) * t;
  ClipVertexWrite++;
  ClipVertexCount++;
}

// The kept part of the edge from a to b (camera-space entries), with the
// carried values of each end: nothing when both ends are behind the plane, b
// when both are in front, the crossing when the edge leaves, the crossing and
// b when it enters. A NaN depth is never in front.
template <class Plane, class Set>
void ClipEdge(const CacheVertex* a, const CacheVertex* b, const float* av, const float* bv) {
  const bool aIn = Plane::Inside(a->z), bIn = Plane::Inside(b->z);
  if (aIn) {
    if (bIn)
      AppendClipCorner<Set>(b, bv);
    else
      AppendClipCrossing<Set>(a, b, av, bv, Plane::Depth());
  } else if (bIn) {
    AppendClipCrossing<Set>(b, a, bv, av, Plane::Depth());
    AppendClipCorner<Set>(b, bv);
  }
}

// --- the routine ------------------------------------------------------------------------------

// The carried set of a kind, apart from the choices made per model below.
template <uint8_t Kind>
struct KindCarry {
  using K = polykinds::PolyKind<Kind>;
  using Set = std::conditional_t<
      K::gouraud,
      std::conditional_t<K::textured, CarryRGBST, std::conditional_t<K::lit, CarryIntensity, CarryRGB>>,
      std::conditional_t<K::textured, CarryST, CarryNone>>;
};

// The values corner c carries, in the set's order: its colour (lit and
// point-lit as its kind is), s, t, the intensity of its vertex normal, the
// shine texel coordinates of that normal. `shine` turns false when the normal
// lies beyond the shine table.
template <uint8_t Kind, class Set>
void CornerValues(const uint8_t* record, int c, const CacheVertex* v, float* out, bool& shine) {
  using namespace polykinds;
  ClipVertex corner{};
  if constexpr (Set::Has(&ClipVertex::r)) {
    float rgb[3];
    CornerColour<Kind>(record, c, v->x, v->y, v->z, rgb);
    corner.r = rgb[0];
    corner.g = rgb[1];
    corner.b = rgb[2];
  }
  if constexpr (Set::Has(&ClipVertex::s)) {
    corner.s = RecordS<Kind>(record, c);
    corner.t = RecordT<Kind>(record, c);
  }
  if constexpr (Set::Has(&ClipVertex::intensity)) corner.intensity = NormalIntensity[RecordNormal<Kind>(record, c)];
  if constexpr (Set::Has(&ClipVertex::shineS)) {
    float st[2] = {0.0f, 0.0f};
    if (!ShineTexelsOf(RecordNormal<Kind>(record, c), st)) shine = false;
    corner.shineS = st[0];
    corner.shineT = st[1];
  }
  for (int i = 0; i < Set::count; i++) out[i] = corner.*Set::fields[i];
}

template <uint8_t Kind, class Family, class Class, class Set>
void DrawClippedPolygon(uint8_t blend) {
  using namespace polykinds;
  using K = PolyKind<Kind>;
  const uint8_t* record = PolyCursor;
  PolyCursor += K::layout.size;

  const CacheVertex* v[4] = {};
  for (int c = 0; c < K::corners; c++) v[c] = CurrentCorner<TransformCacheVertex>(RecordVertex(record, c));
  float values[4][Set::count > 0 ? Set::count : 1] = {};
  bool shine = true;
  for (int c = 0; c < K::corners; c++) CornerValues<Kind, Set>(record, c, v[c], values[c], shine);

  // The outline from the kind's first edge on: kinds with a colour or an
  // intensity per corner begin with edge 1-2 (triangles) or 3-0 (quads), so
  // that an uncut polygon comes out as the unclipped routines draw it; the
  // others begin with edge 0-1.
  constexpr int FIRST = K::gouraud ? (K::quad ? 3 : 1) : 0;
  static_assert(K::corners + K::corners / 2 <= CLIP_VERTEX_CAPACITY, "the most a plane can make of the outline");
  ResetClipBuffer();
  for (int e = 0; e < K::corners; e++) {
    const int a = (FIRST + e) % K::corners, b = (a + 1) % K::corners;
    ClipEdge<typename Class::Plane, Set>(v[a], v[b], values[a], values[b]);
  }
  const int count = ClipVertexCount;
  if (count == 0) return;

  // The colour of the whole polygon for the kinds that carry none.
  float one[3] = {};
  if constexpr (!Set::Has(&ClipVertex::r)) {
    if constexpr (Set::Has(&ClipVertex::intensity))
      for (int k = 0; k < 3; k++) one[k] = RecordFloat(record, K::layout.colours + 4 * k);
    else
      CornerColour<Kind, false>(record, 0, 0.0f, 0.0f, 0.0f, one);
  }
  GrVertex outline[CLIP_VERTEX_CAPACITY] = {};
  for (int i = 0; i < count; i++) {
    const ClipVertex& cv = ClipVertices[i];
    const float r = ReciprocalTable[ReciprocalTableIndex(cv.z)];
    const float k = r * FocalLength;
    GrVertex& g = outline[i];
    g.x = Family::ScreenX(cv.x, k);
    g.y = Family::ScreenY(cv.y, k);
    g.oow = r;
    // Wild level data: a vertex that is not a place on the screen drops the polygon.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(cv.z)) return;
    if constexpr (Set::Has(&ClipVertex::r)) {
      g.r = cv.r;
      g.g = cv.g;
      g.b = cv.b;
    } else if constexpr (Set::Has(&ClipVertex::intensity)) {
      g.r = one[0] * cv.intensity;
      g.g = one[1] * cv.intensity;
      g.b = one[2] * cv.intensity;
    } else {
      g.r = one[0];
      g.g = one[1];
      g.b = one[2];
    }
    if constexpr (K::textured) {
      g.tmuvtx[0].sow = cv.s * r;
      g.tmuvtx[0].tow = cv.t * r;
    }
  }
  // Always tested: the clipped outline never had a sphere test of its own.
  if (OffLeftOrTop(count, [&](int i) { return std::pair{outline[i].x, outline[i].y}; })) return;
  if (!SetPolyRenderState<Kind>(record, blend)) return;

  constexpr bool SHINE = Set::Has(&ClipVertex::shineS);
  const bool draw = !SHINE || ShinePassMode != 2;
  DrawOutline<Family>(outline, count, true, draw, [&]([[maybe_unused]] const int* order) {
    if constexpr (SHINE) {
      if (!shine) return;
      float st[3][2];
      for (int i = 0; i < 3; i++) {
        st[i][0] = ClipVertices[order[i]].shineS;
        st[i][1] = ClipVertices[order[i]].shineT;
      }
      QueueShineCopies(st, 1, Class::ShineCopies());
    }
  });
}

// The routine of a kind in a class on a family. Lit textured kinds carry
// their point-lit colour while lights touch the model (in a class that lights
// them), else only s, t under one colour; lit textured gouraud kinds carry
// the shine texel coordinates while a shine pass is on (in a class that has
// one).
template <uint8_t Kind, class Family, class Class>
void DrawPolyClipped(uint8_t blend) {
  using K = polykinds::PolyKind<Kind>;
  if constexpr (K::lit && K::textured && !K::gouraud && Class::pointLights) {
    if (ModelLightCount != 0)
      DrawClippedPolygon<Kind, Family, Class, CarryRGBST>(blend);
    else
      DrawClippedPolygon<Kind, Family, Class, CarryST>(blend);
  } else if constexpr (K::shine && Class::shine) {
    if (ShinePassMode != 0)
      DrawClippedPolygon<Kind, Family, Class, CarryRGBSTShine>(blend);
    else
      DrawClippedPolygon<Kind, Family, Class, CarryRGBST>(blend);
  } else {
    DrawClippedPolygon<Kind, Family, Class, typename KindCarry<Kind>::Set>(blend);
  }
}

}  // namespace clipkinds
