// The maths library: lookup tables that replace trigonometry and division in
// the inner loops, the integer arc tangent, rotation matrices from 12-bit
// angles, ground-plane point and segment tests, quaternions, and the 4.12
// fixed-point transform of the car physics. What works on the camera, the
// light or the screen lives with them: the camera matrix in camera/camera.h,
// the light direction in engine/lights.h, the reciprocal table's scale and
// the projection in engine/screen3d.h and engine/transforms.h.
//
// Angles are integers in 4096ths of a turn (1024 = a quarter turn); fixed-point
// values carry a 12-bit fraction (4096 = 1.0). Table-driven functions reduce
// their angles with a 12-bit mask, so any angle reads inside the tables.
#pragma once

#include <array>
#include <cstdint>

#include "core/mathtypes.h"

constexpr int32_t SINE_TABLE_SIZE = 5120;          // 4096 entries and a 1024-entry cosine tail
constexpr int32_t SINE_FILE_ENTRIES = 4096;        // the entries "FSIN.DAT" holds
constexpr int32_t SINE_FILE_SIZE = 4 * SINE_FILE_ENTRIES;
constexpr int32_t ARCTAN_TABLE_SIZE = 1025;
constexpr int32_t FIXED_SINE_TABLE_SIZE = 5120;
constexpr int32_t RECIPROCAL_TABLE_SIZE = 56250;

// sin(2 pi i / 4096) for i in 0..4095 from "FSIN.DAT", then entries 0..1023
// again, so cos(a) = SineTable[a + 1024] for a in 0..4095.
extern float SineTable[SINE_TABLE_SIZE];
// round(atan(i / 1024) * 2048 / pi): 0 .. 512.
extern const std::array<int16_t, ARCTAN_TABLE_SIZE> ArcTanTable;
// 4.12 sine with a cosine view at +1024; its second and fourth quarters are
// mirrored one entry off (t[1024 + k] = t[1023 - k]), as the game's data has it.
extern const std::array<int16_t, FIXED_SINE_TABLE_SIZE> FixedSineTable;
// t[0] = 0, t[i] = K / i; indexed by the truncated camera depth
// (BuildReciprocalTable, engine/screen3d.h, fills it for the view size).
extern float ReciprocalTable[RECIPROCAL_TABLE_SIZE];

// The operands of TransformFixedVector.
extern FixedMatrix FixedRotation;
extern int32_t FixedTranslation[3];
extern int32_t FixedInput[3];

// Truncates toward zero as the processor does; NaN and values outside the i32
// range give INT32_MIN (the processor's "integer indefinite"), where a plain
// cast would be undefined.
inline int32_t TruncateFloatToInt(float f) {
  if (f >= -2147483648.0f && f < 2147483648.0f) return static_cast<int32_t>(f);
  return INT32_MIN;
}

// The ReciprocalTable index of a camera depth, truncated. The depth is clamped
// on the float first: NaN and negative depths give 0 (a point at depth 0 lands
// on the view centre), depths beyond the table its last entry.
inline int32_t ReciprocalTableIndex(float depth) {
  if (!(depth >= 0.0f)) return 0;
  if (depth >= static_cast<float>(RECIPROCAL_TABLE_SIZE - 1)) return RECIPROCAL_TABLE_SIZE - 1;
  return static_cast<int32_t>(depth);
}

// Tables.
// Reads "FSIN.DAT" (at most 4096 entries) into SineTable and copies entries
// 0..1023 behind entry 4095. Returns the bytes read, 0 when the file cannot be
// opened (the table is then left as it was).
int32_t LoadSineTable();

// Angles and matrices.
// atan2(a, b) in 4096ths of a turn, 0..4095: a is the component along the 1024
// direction, b along the 0 direction.
int32_t ComputeAtan2(int32_t a, int32_t b);
// out = Rx(a.x) . Ry(a.y) . Rz(a.z); returns out.
FloatMatrix* BuildMatrixFromAngles(FloatMatrix* out, const EulerAngles* a);

// Ground plane: corners are (x, z) pairs in order; 1 when every edge has the
// point on its inner (non-negative) side, points on an edge included.
int32_t IsPointInQuad(int32_t x, int32_t z, const int32_t corners[8]);
int32_t IsPointInTriangle(int32_t x, int32_t z, const int32_t corners[6]);

// Fixed point: out[i] = round(row i of FixedRotation . FixedInput / 4096) + FixedTranslation[i].
void SetFixedMatrix(const FixedMatrix* m);
void SetFixedTranslation(const IntVector* t);
void SetFixedVector(const ShortVector* v);
void TransformFixedVector(IntVector* out);

// Vectors (x, y, z; ComputeCrossProduct writes all four floats).
float ComputeDotProduct(const FloatVector* a, const FloatVector* b);
FloatVector* ComputeCrossProduct(FloatVector* out, const FloatVector* a, const FloatVector* b);
FloatVector* NormalizeVector(FloatVector* v);  // no zero test
FloatVector* CopyNormalizedVector(const FloatVector* src, FloatVector* dst);  // zero length: (0, 0, 0)
float ComputeVectorLength(const FloatVector* v);  // 0 when x2 + y2 + z2 <= 0.0001
FloatVector* AddVector(FloatVector* a, const FloatVector* b);  // a += b
FloatVector* NegateVector(FloatVector* v);
FloatVector* CopyNegatedVector(FloatVector* dst, const FloatVector* src);

// Matrices.
FloatMatrix* SetMatrixIdentity(FloatMatrix* m);
FloatMatrix* BuildMatrixFromAnglesXYZ(FloatMatrix* out, const EulerAngles* a);  // = BuildMatrixFromAngles
FloatMatrix* BuildMatrixFromAnglesYXZ(FloatMatrix* out, const EulerAngles* a);  // Ry . Rx . Rz
void OrthonormalizeMatrix(FloatMatrix* m);
void SetCurrentTranslation(const float t[3]);

// 2D tests.
// 1 when (px, py) lies inside the convex polygon (x, y of the points), either
// winding; points on an edge count as inside.
int32_t IsPointInPolygon(int32_t count, const FloatVector* points, float px, float py);
// 0 apart, 1 crossing (the rounded crossing point written to x, y), 2 collinear.
int32_t IntersectSegments(const int32_t p1[2], const int32_t p2[2], const int32_t q1[2],
                          const int32_t q2[2], int32_t* x, int32_t* y);
// Liang-Barsky clip of p..q to rect (xmin, ymin, xmax, ymax): 1 when an end was
// moved (outStart/outEnd written for the moved ends only), else 0.
int32_t ClipSegmentToRect(const int32_t rect[4], const int32_t p[2], const int32_t q[2],
                          int32_t outStart[2], int32_t outEnd[2]);
// One Liang-Barsky edge step; 0 rejects.
int32_t ClipSegmentEdge(int32_t denominator, int32_t numerator, float* tEnter, float* tLeave);

// Quaternions (x, y, z, w; the fourth float is left alone).
Quaternion* SetQuatIdentity(Quaternion* q);
float ComputeQuatDot(const Quaternion* a, const Quaternion* b);
Quaternion* ConjugateQuat(Quaternion* q);
Quaternion* NegateQuat(Quaternion* q);
Quaternion* AddQuats(Quaternion* a, const Quaternion* b, Quaternion* out);       // out = a + b; returns a
Quaternion* SubtractQuats(Quaternion* a, const Quaternion* b, Quaternion* out);  // out = a - b; returns a
float ComputeQuatLength(const Quaternion* q);  // 0 when the squared length <= 0.0001
Quaternion* NormalizeQuat(Quaternion* q);      // length exactly 0: the identity
Quaternion* LerpQuats(const Quaternion* a, const Quaternion* b, float t, Quaternion* out);
Quaternion* MultiplyQuats(const Quaternion* a, const Quaternion* b, Quaternion* out);  // out may be a or b
FloatMatrix* BuildMatrixFromQuat(const Quaternion* q, FloatMatrix* out);
const FloatMatrix* BuildQuatFromMatrix(const FloatMatrix* m, Quaternion* out);  // returns m
Quaternion* BuildQuatFromAngles(const EulerAngles* a, Quaternion* out);
// The rotation by -angle about the unit axis (the transpose of the usual one).
FloatMatrix* BuildMatrixFromAxisAngle(int32_t angle, const FloatVector* axis, FloatMatrix* out);
