#include "engine/polygons.h"

#include <cmath>

#include "engine/polykinds.h"
#include "engine/viewplanes.h"

using namespace polykinds;

const uint8_t* PolyCursor = nullptr;
// Zeroed so that the fields a kind never writes stay harmless.
GrVertex PolyVertices[3] = {};
uint8_t BlendModeOverride = 0;

void SkipPolyRecord(uint8_t) { PolyCursor += PolyRecordSizes[*PolyCursor]; }

namespace {

// The cache entry of a model vertex, transformed and projected once per model.
template <class Family>
CacheVertex* ProjectedCorner(int32_t index) {
  CacheVertex* v = &VertexCache[index];
  if (v->stamp != VertexCacheStamp) {
    const FloatVector& p = CurrentModelVertices[index];
    v->x = p.x;
    v->y = p.y;
    v->z = p.z;
    Family::Project(v);
  }
  return v;
}

// Wholly left of the screen or wholly above it. Nothing is rejected at the
// right or bottom: the clipping draw call removes that.
template <int Corners>
bool OffLeftOrTop(CacheVertex* const v[4]) {
  bool left = true, top = true;
  for (int c = 0; c < Corners; c++) {
    left = left && std::signbit(v[c]->x);
    top = top && std::signbit(v[c]->y);
  }
  return left || top;
}

// The unclipped routine of a kind on a back-end family.
template <uint8_t Kind, class Family>
void DrawPolyUnclipped(uint8_t blend) {
  using K = PolyKind<Kind>;
  const uint8_t* record = PolyCursor;
  PolyCursor += K::layout.size;

  CacheVertex* v[4] = {};
  for (int c = 0; c < K::corners; c++) v[c] = ProjectedCorner<Family>(RecordVertex(record, c));
  if (ScreenClipNeeded && OffLeftOrTop<K::corners>(v)) return;

  GrVertex corner[4] = {};
  for (int c = 0; c < K::corners; c++) {
    GrVertex& g = corner[c];
    g.x = v[c]->x;
    g.y = v[c]->y;
    g.oow = v[c]->reciprocalDepth;
    float rgb[3];
    CornerColour<Kind>(record, c, v[c]->cameraX, v[c]->cameraY, v[c]->z, rgb);
    g.r = rgb[0];
    g.g = rgb[1];
    g.b = rgb[2];
    if constexpr (K::textured) {
      g.tmuvtx[0].sow = RecordS<Kind>(record, c) * g.oow;
      g.tmuvtx[0].tow = RecordT<Kind>(record, c) * g.oow;
    }
  }
  if (!SetPolyRenderState<Kind>(record, blend)) return;

  const bool clip = ScreenClipNeeded != 0;
  bool draw = true, queueShine = false;
  if constexpr (K::shine) {
    draw = ShinePassMode != 2;
    queueShine = ShinePassMode != 0;
  }
  // A triangle as (0, 1, 2); a quad as (0, 2, 1), then (0, 2, 3).
  constexpr int TRIANGLES = K::quad ? 2 : 1;
  constexpr int ORDER[2][3] = {{0, K::quad ? 2 : 1, K::quad ? 1 : 2}, {0, 2, 3}};
  for (int t = 0; t < TRIANGLES; t++) {
    if (t == 0) {
      PolyVertices[0] = corner[ORDER[t][0]];
      PolyVertices[1] = corner[ORDER[t][1]];
    }
    PolyVertices[2] = corner[ORDER[t][2]];
    if (draw) DrawPolyTriangle<Family>(clip, &PolyVertices[0], &PolyVertices[1], &PolyVertices[2]);
    if constexpr (K::shine) {
      if (queueShine) {
        const GrVertex* const triangle[3] = {&PolyVertices[0], &PolyVertices[1], &PolyVertices[2]};
        const int32_t normals[3] = {RecordNormal<Kind>(record, ORDER[t][0]), RecordNormal<Kind>(record, ORDER[t][1]),
                                    RecordNormal<Kind>(record, ORDER[t][2])};
        QueueShineTriangle(triangle, normals, clip ? 1 : 0);
      }
    }
  }
}

}  // namespace

// Each kind's routine by name, on both families.
#define UNCLIPPED_ROUTINES(name, kind)                                                  \
  void name(uint8_t blend) { DrawPolyUnclipped<kind, GlideFamily>(blend); }             \
  void name##D3D(uint8_t blend) { DrawPolyUnclipped<kind, D3DFamily>(blend); }

UNCLIPPED_ROUTINES(DrawPolyFlatTri, 0)
UNCLIPPED_ROUTINES(DrawPolyFlatQuad, 1)
UNCLIPPED_ROUTINES(DrawPolyGouraudTri, 2)
UNCLIPPED_ROUTINES(DrawPolyGouraudQuad, 3)
UNCLIPPED_ROUTINES(DrawPolyTexTri, 4)
UNCLIPPED_ROUTINES(DrawPolyTexQuad, 5)
UNCLIPPED_ROUTINES(DrawPolyTexGouraudTri, 6)
UNCLIPPED_ROUTINES(DrawPolyTexGouraudQuad, 7)
UNCLIPPED_ROUTINES(DrawPolyLitFlatTri, 16)
UNCLIPPED_ROUTINES(DrawPolyLitFlatQuad, 17)
UNCLIPPED_ROUTINES(DrawPolyLitGouraudTri, 18)
UNCLIPPED_ROUTINES(DrawPolyLitGouraudQuad, 19)
UNCLIPPED_ROUTINES(DrawPolyLitTexTri, 20)
UNCLIPPED_ROUTINES(DrawPolyLitTexQuad, 21)
UNCLIPPED_ROUTINES(DrawPolyLitTexGouraudTri, 22)
UNCLIPPED_ROUTINES(DrawPolyLitTexGouraudQuad, 23)
