// The floating-point play mode, matrix products and rotations, the vector
// products, the integer square root and the block copy. Everything here runs
// per vertex or per object: no allocation, no runtime calls.
#include "core/fastmaths.h"

#include <cfenv>
#include <cstring>

#include "core/maths.h"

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

template <int A, int B>
static inline void TurnInPlace(FloatVector* v) {
  TurnedPoint p = TurnPoint<A, B>(CurrentMatrix->m, v->x, v->y, v->z);
  v->x = p.x;
  v->y = p.y;
  v->z = p.z;
}

void MultiplyVectorMatrix(FloatVector* v) { TurnInPlace<1, 3>(v); }

void MultiplyMatrixVector(FloatVector* v) { TurnInPlace<3, 1>(v); }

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
