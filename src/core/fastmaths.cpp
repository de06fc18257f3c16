// The floating-point play mode, matrix products and rotations, the vector
// products, the vertex-cache transforms, the integer square root and the block
// copy. Everything here runs per vertex or per object: no allocation, no
// runtime calls, no argument tests in the transforms.
#include "core/fastmaths.h"

#include <cfenv>
#include <cstring>

#include "core/maths.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"

// Play-time arithmetic is single precision: a double creeping in would round
// differently from the game's own arithmetic.
#pragma GCC diagnostic error "-Wdouble-promotion"

FloatMatrix* CurrentMatrix = nullptr;
float CurrentTranslationX = 0.0f, CurrentTranslationY = 0.0f, CurrentTranslationZ = 0.0f;

int32_t FpuRoundingMode = FE_TOWARDZERO;
int32_t SavedFpuRoundingMode = FE_TONEAREST;
int32_t FpuModeLost = 0;

// --- the play mode ----------------------------------------------------------

void SetFpuTruncateMode() {
  // Start clean, as after a reset of the unit: no stale exception flags.
  feclearexcept(FE_ALL_EXCEPT);
  // Setting play mode twice without a restore in between keeps the mode of
  // before play, so that the restore still leaves play.
  int mode = fegetround();
  if (mode != FpuRoundingMode) SavedFpuRoundingMode = mode;
  fesetround(FpuRoundingMode);
}

void ReloadFpuTruncateMode() {
  FpuModeLost = 0;
  feclearexcept(FE_ALL_EXCEPT);
  fesetround(FpuRoundingMode);
}

void RestoreFpuMode() {
  feclearexcept(FE_ALL_EXCEPT);
  fesetround(SavedFpuRoundingMode);
}

int32_t CheckFpuTruncateMode() {
  FpuModeLost = fegetround() == FpuRoundingMode ? 0 : 1;
  return FpuModeLost ? 0 : 1;
}

// --- matrices ----------------------------------------------------------------

void TransposeMatrix(const FloatMatrix* src, FloatMatrix* dst) {
  const float* s = src->m;
  FloatMatrix t = {{s[0], s[3], s[6], s[1], s[4], s[7], s[2], s[5], s[8]}};
  *dst = t;
}

// Row i of a times column j of b, summed in k order.
static inline float RowTimesColumn(const float* a, const float* b, int i, int j) {
  return a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
}

void MultiplyMatrices(const FloatMatrix* a, const FloatMatrix* b, FloatMatrix* out) {
  FloatMatrix t;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) t.m[3 * i + j] = RowTimesColumn(a->m, b->m, i, j);
  *out = t;
}

void MultiplyMatricesTransposed(const FloatMatrix* a, const FloatMatrix* b, FloatMatrix* out) {
  FloatMatrix t;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) t.m[3 * j + i] = RowTimesColumn(a->m, b->m, i, j);
  *out = t;
}

// The in-place rotations mix two columns c0, c1 of every row:
// new c0 = c0.k + c1.s, new c1 = c1.k - c0.s (s, k the sine and cosine).
static inline void MixColumns(FloatMatrix* m, int c0, int c1, float s, float k) {
  for (int r = 0; r < 3; r++) {
    float a = m->m[3 * r + c0];
    float b = m->m[3 * r + c1];
    m->m[3 * r + c0] = a * k + b * s;
    m->m[3 * r + c1] = -(a * s) + b * k;
  }
}

void RotateMatrixX(FloatMatrix* m, int32_t angle) {
  MixColumns(m, 1, 2, SineTable[angle & 4095], SineTable[(angle + 1024) & 4095]);
}

void RotateMatrixY(FloatMatrix* m, int32_t angle) {
  // Columns 0 and 2 with the sine's sign the other way round: mixing (2, 0).
  MixColumns(m, 2, 0, SineTable[angle & 4095], SineTable[(angle + 1024) & 4095]);
}

void RotateMatrixZ(FloatMatrix* m, int32_t angle) {
  MixColumns(m, 0, 1, SineTable[angle & 4095], SineTable[(angle + 1024) & 4095]);
}

// --- vectors -----------------------------------------------------------------

namespace {

struct CameraPoint {
  float x, y, z;
};

// (x, y, z) turned by m: output i = x.m[A.i] + y.m[A.i + B] + z.m[A.i + 2B], summed
// in that order. A = 1, B = 3 is the row vector times m; A = 3, B = 1 is m times
// the column vector.
template <int A, int B>
inline CameraPoint Turn(const float* m, float x, float y, float z) {
  return {x * m[0] + y * m[B] + z * m[2 * B], x * m[A] + y * m[A + B] + z * m[A + 2 * B],
          x * m[2 * A] + y * m[2 * A + B] + z * m[2 * A + 2 * B]};
}

template <int A, int B>
inline void TurnInPlace(FloatVector* v) {
  CameraPoint p = Turn<A, B>(CurrentMatrix->m, v->x, v->y, v->z);
  v->x = p.x;
  v->y = p.y;
  v->z = p.z;
}

}  // namespace

void MultiplyVectorMatrix(FloatVector* v) { TurnInPlace<1, 3>(v); }

void MultiplyMatrixVector(FloatVector* v) { TurnInPlace<3, 1>(v); }

// --- vertex-cache transforms ----------------------------------------------------
// Scratch values live in locals, so the transforms are reentrant.

namespace {

constexpr float kSnapBias = 1048576.0f;  // 2^20: single floats above it keep 3 fraction bits

// p.M + T (A = 1, B = 3) or M.p + T (A = 3, B = 1).
template <int A, int B>
inline CameraPoint TurnAndMove(const CacheVertex* v) {
  CameraPoint p = Turn<A, B>(CurrentMatrix->m, v->x, v->y, v->z);
  return {p.x + CurrentTranslationX, p.y + CurrentTranslationY, p.z + CurrentTranslationZ};
}
constexpr CameraPoint (*RowTimesCurrent)(const CacheVertex*) = TurnAndMove<1, 3>;
constexpr CameraPoint (*CurrentTimesColumn)(const CacheVertex*) = TurnAndMove<3, 1>;

// Depth, reciprocal depth and screen position of a camera-space point. On the
// snapped path the sum with the snap centre (2^20 and more) keeps 1/8 pixel
// under the play mode's rounding toward zero, and taking the bias off again is
// exact; k = r * FocalLength is formed first.
template <bool Snapped>
inline void ProjectPoint(CacheVertex* v, CameraPoint q) {
  v->z = q.z;
  float r = ReciprocalTable[ReciprocalTableIndex(q.z)];
  v->reciprocalDepth = r;
  float k = r * FocalLength;
  if constexpr (Snapped) {
    v->x = (SnapCentreX + q.x * k) - kSnapBias;
    v->y = (SnapCentreY + q.y * k) - kSnapBias;
  } else {
    v->x = ScreenCentreX + q.x * k;
    v->y = ScreenCentreY + q.y * k;
  }
}

enum class VertexOutput { CameraSpace, Projected, ProjectedUnbiased, ProjectedNoCamera };

template <CameraPoint (*Rotate)(const CacheVertex*), VertexOutput Output>
inline void TransformVertex(CacheVertex* v) {
  CameraPoint q = Rotate(v);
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

// Declared with the maths library; it projects as the transforms do.
void ProjectCacheVertex(CacheVertex* v) {
  CameraPoint q = {v->x, v->y, v->z};
  v->cameraX = q.x;
  v->cameraY = q.y;
  ProjectPoint<true>(v, q);
}

// --- integer square root and block copy -------------------------------------

int32_t ComputeIntSqrt(int32_t n) {
  if (n <= 3) return 1;
  int b = 31 - __builtin_clz(static_cast<uint32_t>(n));
  int32_t lo, hi;
  if (b < 4) {
    lo = 0;
    hi = n;
  } else {
    lo = 1 << (b / 2);
    hi = 1 << (b / 2 + 1);
  }
  // Bisection; the squares are taken in 64 bits so that the whole i32 range
  // has its true root (midpoints up to 65535 square past 2^31).
  for (;;) {
    int32_t mid = (lo + hi) / 2;
    if (mid == lo) return mid;
    if (mid == hi) return mid - 1;
    int64_t square = static_cast<int64_t>(mid) * mid;
    if (square == n) return mid;
    if (square < n)
      lo = mid;
    else
      hi = mid;
  }
}

void CopyMemoryBlock(void* dst, const void* src, uint32_t len) {
  // Callers copy within one buffer in both directions (dents, replays), so
  // overlapping areas must come out right whichever way they overlap.
  if (len != 0) std::memmove(dst, src, len);
}

// --- cycle counter -----------------------------------------------------------

static uint32_t CycleTimerValue = 0;

static uint32_t ReadCycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return static_cast<uint32_t>(__builtin_ia32_rdtsc());
#else
  return 0;
#endif
}

void StartCycleTimer() { CycleTimerValue = ReadCycleCounter(); }

int32_t StopCycleTimer() {
  // 15 cycles is the cost of the counter reads themselves.
  CycleTimerValue = ReadCycleCounter() - CycleTimerValue - 15u;
  return static_cast<int32_t>(CycleTimerValue);
}
