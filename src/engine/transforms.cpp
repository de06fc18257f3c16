// The vertex-cache transforms. They run per vertex: no allocation, no runtime
// calls, no argument tests; scratch values live in locals, so they are reentrant.
#include "engine/transforms.h"

#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"

// Play-time arithmetic is single precision: a double creeping in would round
// differently from the game's own arithmetic.
#pragma GCC diagnostic error "-Wdouble-promotion"

namespace {

// p.M + T (A = 1, B = 3) or M.p + T (A = 3, B = 1).
template <int A, int B>
inline TurnedPoint TurnAndMove(const CacheVertex* v) {
  TurnedPoint p = TurnPoint<A, B>(CurrentMatrix->m, v->x, v->y, v->z);
  return {p.x + CurrentTranslationX, p.y + CurrentTranslationY, p.z + CurrentTranslationZ};
}
constexpr TurnedPoint (*RowTimesCurrent)(const CacheVertex*) = TurnAndMove<1, 3>;
constexpr TurnedPoint (*CurrentTimesColumn)(const CacheVertex*) = TurnAndMove<3, 1>;

// Depth, reciprocal depth and screen position of a camera-space point. On the
// snapped path the sum with the snap centre (2^20 and more) keeps 1/8 pixel
// under the play mode's rounding toward zero, and taking the bias off again is
// exact; k = r * FocalLength is formed first.
template <bool Snapped>
inline void ProjectPoint(CacheVertex* v, TurnedPoint q) {
  v->z = q.z;
  float r = ReciprocalTable[ReciprocalTableIndex(q.z)];
  v->reciprocalDepth = r;
  float k = r * FocalLength;
  if constexpr (Snapped) {
    v->x = (SnapCentreX + q.x * k) - SNAP_BIAS;
    v->y = (SnapCentreY + q.y * k) - SNAP_BIAS;
  } else {
    v->x = ScreenCentreX + q.x * k;
    v->y = ScreenCentreY + q.y * k;
  }
}

enum class VertexOutput { CameraSpace, Projected, ProjectedUnbiased, ProjectedNoCamera };

template <TurnedPoint (*Rotate)(const CacheVertex*), VertexOutput Output>
inline void TransformVertex(CacheVertex* v) {
  TurnedPoint q = Rotate(v);
  if constexpr (Output == VertexOutput::CameraSpace) {
    v->x = q.x;
    v->y = q.y;
    v->z = q.z;
  } else {
    if constexpr (Output != VertexOutput::ProjectedNoCamera) {
      v->cameraX = q.x;
      v->cameraY = q.y;
    }
    ProjectPoint<Output != VertexOutput::ProjectedUnbiased>(v, q);
  }
  v->stamp = VertexCacheStamp;
}

}  // namespace

void TransformCacheVertex(CacheVertex* v) { TransformVertex<RowTimesCurrent, VertexOutput::CameraSpace>(v); }

void TransformProjectCacheVertex(CacheVertex* v) { TransformVertex<RowTimesCurrent, VertexOutput::Projected>(v); }

void TransformProjectCacheVertexUnbiased(CacheVertex* v) {
  TransformVertex<RowTimesCurrent, VertexOutput::ProjectedUnbiased>(v);
}

void TransformCacheVertexTransposed(CacheVertex* v) {
  TransformVertex<CurrentTimesColumn, VertexOutput::CameraSpace>(v);
}

void TransformProjectCacheVertexTransposed(CacheVertex* v) {
  TransformVertex<CurrentTimesColumn, VertexOutput::ProjectedNoCamera>(v);
}

void ProjectCacheVertex(CacheVertex* v) {
  TurnedPoint q = {v->x, v->y, v->z};
  v->cameraX = q.x;
  v->cameraY = q.y;
  ProjectPoint<true>(v, q);
}

