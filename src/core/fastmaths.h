// The hot core of the game's arithmetic: the floating-point play mode, the 3x3
// matrix products and rotations, vector times matrix, an integer square root
// and the block copy. The vertex-cache transforms built on them are the
// engine's (engine/transforms.h).
//
// The play mode: single precision, rounding toward zero. The game relies on it
// for every float-to-integer conversion and for the 1/8-pixel screen snap of
// the Glide path. Floats are single precision already, so the mode is just the
// rounding direction (fesetround(FE_TOWARDZERO)). It belongs to the calling
// thread: only the game thread sets it.
#pragma once

#include <cstdint>

#include "core/mathtypes.h"

// The matrix and translation the vector products and the vertex-cache
// transforms use. Callers load them before a run of calls.
extern FloatMatrix* CurrentMatrix;
extern float CurrentTranslationX, CurrentTranslationY, CurrentTranslationZ;

// The rounding mode of play (FE_TOWARDZERO) and the mode that was in force when
// play mode was set (FE_TONEAREST until SetFpuTruncateMode captures one).
extern int32_t FpuRoundingMode;
extern int32_t SavedFpuRoundingMode;
extern int32_t FpuModeLost;  // 1 when the last check found the play mode not in force

// Display start-up: saves the mode in force and sets the play mode.
void SetFpuTruncateMode();
// The top of every logic tick: clears FpuModeLost and sets the play mode again.
// Works before any SetFpuTruncateMode.
void ReloadFpuTruncateMode();
// Display shutdown: puts the saved mode back.
void RestoreFpuMode();
// Sets FpuModeLost to 0 when the play mode is in force, else 1; returns 1 when
// it is in force.
int32_t CheckFpuTruncateMode();

// Matrices (row-major). The products may be given an out that is one of their
// inputs: they work through a temporary.
void TransposeMatrix(const FloatMatrix* src, FloatMatrix* dst);
void MultiplyMatrices(const FloatMatrix* a, const FloatMatrix* b, FloatMatrix* out);  // a.b
// out = transpose(a.b): out[3j + i] = sum over k of a[3i + k] . b[3k + j]
void MultiplyMatricesTransposed(const FloatMatrix* a, const FloatMatrix* b, FloatMatrix* out);
// m = m.Rx(angle), m.Ry(angle), m.Rz(angle) in place; angle in 4096ths of a turn.
void RotateMatrixX(FloatMatrix* m, int32_t angle);
void RotateMatrixY(FloatMatrix* m, int32_t angle);
void RotateMatrixZ(FloatMatrix* m, int32_t angle);

// v = v.M (row vector times *CurrentMatrix, i.e. transpose(M).v), x, y, z in place.
void MultiplyVectorMatrix(FloatVector* v);
// v = M.v with M = *CurrentMatrix, x, y, z in place.
void MultiplyMatrixVector(FloatVector* v);

// A point turned by a matrix, for the products above and the engine's transforms.
struct TurnedPoint {
  float x, y, z;
};

// (x, y, z) turned by m: output i = x.m[A.i] + y.m[A.i + B] + z.m[A.i + 2B], summed
// in that order. A = 1, B = 3 is the row vector times m; A = 3, B = 1 is m times
// the column vector.
template <int A, int B>
inline TurnedPoint TurnPoint(const float* m, float x, float y, float z) {
  return {x * m[0] + y * m[B] + z * m[2 * B], x * m[A] + y * m[A + B] + z * m[A + 2 * B],
          x * m[2 * A] + y * m[2 * A + B] + z * m[2 * A + 2 * B]};
}

// floor(sqrt(n)) for n >= 4; 1 for n <= 3 (also 0 and negative n).
int32_t ComputeIntSqrt(int32_t n);

// Copies len bytes from src to dst; overlapping areas are copied correctly.
void CopyMemoryBlock(void* dst, const void* src, uint32_t len);

// Processor cycle counter (low 32 bits), for timing code by hand.
void StartCycleTimer();
int32_t StopCycleTimer();
