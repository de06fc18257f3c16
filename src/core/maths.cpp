// The maths library: tables, the integer arc tangent, rotation and camera
// matrices, the ground-plane tests, quaternions and the 4.12 transform.
#include "core/maths.h"

#include <bit>
#include <cmath>

#include "core/debuglog.h"
#include "core/fastmaths.h"
#include "core/files.h"

// Play-time arithmetic is single precision: a double creeping in would round
// differently from the game's own arithmetic.
#pragma GCC diagnostic error "-Wdouble-promotion"

float SineTable[SINE_TABLE_SIZE];
float ReciprocalTable[RECIPROCAL_TABLE_SIZE];

// Working state of the fixed-point transform. The three setters below fill these globals and
// TransformFixedVector reads them, so a matrix or translation set once stays in force for later
// vectors until it is replaced.
FixedMatrix FixedRotation;
int32_t FixedTranslation[3];
int32_t FixedInput[3];

// --- the constant tables -------------------------------------------------------
// Built by the compiler, so they are the same bits whatever rounding mode the
// program later runs in.

namespace {

constexpr double kPi = 3.14159265358979323846;

// Taylor series; the arguments stay within [0, pi/2], where 30 terms are far
// below the double's precision.
constexpr double ConstSin(double x) {
  // Each term follows from the one before: multiplying by -x*x / (2n(2n+1)) flips the sign and
  // extends the factorial, so no large power or factorial is ever formed.
  double term = x, sum = x;
  for (int n = 1; n < 30; n++) {
    term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

// atan(x) for x in [0, 1]: above tan(pi/8) through atan(x) = pi/4 + atan((x-1)/(x+1)),
// which keeps the series argument below 0.42.
constexpr double ConstAtan(double x) {
  double base = 0.0;
  if (x > 0.41421356237309503) {
    // The reduced argument is zero or negative here, so the series pulls the result down from
    // pi/4. For x = 1 it is 0 and the result is exactly the base.
    base = kPi / 4.0;
    x = (x - 1.0) / (x + 1.0);
  }
  double power = x, sum = 0.0;
  for (int n = 0; n < 60; n++) {
    sum += power / (2.0 * n + 1.0) * (n % 2 ? -1.0 : 1.0);
    power *= x * x;
  }
  return base + sum;
}

// Adding 0.5 and truncating rounds correctly for non-negative values alone. The sine table
// therefore rounds its first quarter and negates those integers for the lower half.
constexpr int16_t RoundNonNegative(double v) { return static_cast<int16_t>(static_cast<int32_t>(v + 0.5)); }

constexpr std::array<int16_t, ARCTAN_TABLE_SIZE> BuildArcTanTable() {
  std::array<int16_t, ARCTAN_TABLE_SIZE> t{};
  // Example: i = 512 gives atan(0.5) = 0.46365, times 2048 / pi is 302.25, stored as 302. The last
  // entry, i = 1024, is an eighth of a turn, 512.
  for (int i = 0; i < ARCTAN_TABLE_SIZE; i++) t[i] = RoundNonNegative(ConstAtan(i / 1024.0) * 2048.0 / kPi);
  return t;
}

constexpr std::array<int16_t, FIXED_SINE_TABLE_SIZE> BuildFixedSineTable() {
  std::array<int16_t, FIXED_SINE_TABLE_SIZE> t{};
  for (int k = 0; k <= 1024; k++) t[k] = RoundNonNegative(4096.0 * ConstSin(2.0 * kPi * k / 4096.0));
  // Everything past the first quarter is copied from entries 0..1023, so the quarters match bit
  // for bit. The one-entry shift in the mirror puts zeros at both 2047 and 2048; entry 1024 takes
  // t[1023], where 4095.995 has already rounded to 4096.
  for (int k = 0; k < 1024; k++) {
    t[1024 + k] = t[1023 - k];
    t[2048 + k] = static_cast<int16_t>(-t[k]);
    t[3072 + k] = static_cast<int16_t>(-t[1023 - k]);
    t[4096 + k] = t[k];
  }
  return t;
}

}  // namespace

// A constexpr object at namespace scope would normally be private to this file; the extern
// declarations in the header are what let other files link to these two tables.
constexpr std::array<int16_t, ARCTAN_TABLE_SIZE> ArcTanTable = BuildArcTanTable();
constexpr std::array<int16_t, FIXED_SINE_TABLE_SIZE> FixedSineTable = BuildFixedSineTable();

// Checked at compile time: a change to the series, the rounding or the shifted mirror that moves
// one of these entries stops the build.
static_assert(ArcTanTable[0] == 0 && ArcTanTable[512] == 302 && ArcTanTable[1024] == 512);
static_assert(FixedSineTable[1024] == 4096 && FixedSineTable[2047] == 0 && FixedSineTable[2048] == 0 &&
              FixedSineTable[3072] == -4096);

// --- tables filled at run time ---------------------------------------------------

int32_t LoadSineTable() {
  // One byte more than the table takes tells a long file from an exact one.
  uint8_t bytes[SINE_FILE_SIZE + 1];
  // The file goes into a local buffer first, so a failed read cannot disturb the live table.
  int32_t length = LoadFileToBuffer("FSIN.DAT", bytes, SINE_FILE_SIZE + 1);
  if (length <= 0) {
    // Leave the table of the last load: a level still turns, with old angles.
    WriteDebugLog("LoadSineTable: Unable to read FSIN.DAT.");
    return 0;
  }
  if (length > SINE_FILE_SIZE) {
    WriteDebugLogF("LoadSineTable: FSIN.DAT is longer than %d bytes; the rest is ignored.", SINE_FILE_SIZE);
    // Without this clamp the extra byte would show in the returned count, which is meant to be at
    // most the table's file size.
    length = SINE_FILE_SIZE;
  } else if (length < SINE_FILE_SIZE) {
    WriteDebugLogF("LoadSineTable: FSIN.DAT holds %d bytes of %d; the rest of the table is kept.", length,
                   SINE_FILE_SIZE);
  }
  // Whole little-endian entries only; a trailing part of one is ignored.
  for (int32_t i = 0; i < length / 4; i++) {
    const uint8_t* b = &bytes[4 * i];
    // Assembling the bytes by shifts gives the same value on any host byte order. The top byte is
    // widened to unsigned first so that its shift cannot run into a sign bit. Bytes 00 00 80 3F
    // become 0x3F800000, which is 1.0f.
    uint32_t bits = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    SineTable[i] = std::bit_cast<float>(bits);
  }
  // The tail is rebuilt after a short file too, so cosines past entry 4095 agree with whatever the
  // front of the table now holds.
  for (int32_t i = 0; i < SINE_TABLE_SIZE - SINE_FILE_ENTRIES; i++) SineTable[SINE_FILE_ENTRIES + i] = SineTable[i];
  return length;
}

// --- angles and matrices -----------------------------------------------------------

int32_t ComputeAtan2(int32_t a, int32_t b) {
  // With both components zero the larger magnitude is zero as well, and the division below would
  // trap.
  if (a == 0 && b == 0) return 0;
  // 64-bit magnitudes: |INT32_MIN| exists, and n * 1024 cannot overflow, so any
  // pair gives an index in 0..1024 (identical to 32-bit below 2^20).
  int64_t A = a < 0 ? -static_cast<int64_t>(a) : a;
  int64_t B = b < 0 ? -static_cast<int64_t>(b) : b;
  int64_t n = A < B ? A : B;
  int64_t d = A < B ? B : A;
  // The smaller magnitude over the larger stays within 0..1, which the table covers, and d / 2
  // rounds the index. For a = 100, b = 200 the index is 102500 / 200 = 512, so t = 302.
  int32_t t = ArcTanTable[static_cast<size_t>((n * 1024 + d / 2) / d)];
  // The signs and the larger component pick one of eight octants, and t is added to or taken from
  // the nearest axis direction. With t = 302, (100, 200) gives 302, (100, -200) gives 1746 and
  // (-100, 200) gives 3794. The mask in the last case matters when t is 0: 4096 must read as 0.
  if (a >= 0) {
    if (b > 0) return B > A ? t : 1024 - t;
    return B > A ? 2048 - t : 1024 + t;
  }
  if (b > 0) return B > A ? (4096 - t) & 4095 : 3072 + t;
  return B > A ? 2048 + t : 3072 - t;
}

// The mask also wraps negative angles: -1 becomes 4095.
static inline float SinOf(int32_t angle) { return SineTable[angle & 4095]; }
// The quarter turn is added after the mask, so the highest index is 4095 + 1024 = 5119, the last
// entry of the tail.
static inline float CosOf(int32_t angle) { return SineTable[(angle & 4095) + 1024]; }

// The matrix is stored row by row and turns column vectors. With only z = 1024, m[1] is -1 and
// m[3] is 1, so (1, 0, 0) becomes (0, 1, 0).
FloatMatrix* BuildMatrixFromAngles(FloatMatrix* out, const EulerAngles* a) {
  float sx = SinOf(a->x), cx = CosOf(a->x);
  float sy = SinOf(a->y), cy = CosOf(a->y);
  float sz = SinOf(a->z), cz = CosOf(a->z);
  float* m = out->m;
  m[0] = cy * cz;
  m[1] = -(cy * sz);
  m[2] = sy;
  m[3] = sx * sy * cz + cx * sz;
  m[4] = cx * cz - sx * sy * sz;
  m[5] = -(sx * cy);
  m[6] = sx * sz - cx * sy * cz;
  m[7] = sx * cz + cx * sy * sz;
  m[8] = cx * cy;
  return out;
}

FloatMatrix* SetMatrixIdentity(FloatMatrix* m) {
  *m = FloatMatrix{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
  return m;
}

// The identity turned by three in-place rotations in turn.
static FloatMatrix* RotateIdentity(FloatMatrix* out, void (*first)(FloatMatrix*, int32_t), int32_t firstAngle,
                                   void (*second)(FloatMatrix*, int32_t), int32_t secondAngle, int32_t zAngle) {
  // Whatever out held is discarded; the turns accumulate on the identity, so their order decides
  // the result.
  SetMatrixIdentity(out);
  first(out, firstAngle);
  second(out, secondAngle);
  RotateMatrixZ(out, zAngle);
  return out;
}

FloatMatrix* BuildMatrixFromAnglesXYZ(FloatMatrix* out, const EulerAngles* a) {
  return RotateIdentity(out, RotateMatrixX, a->x, RotateMatrixY, a->y, a->z);
}

FloatMatrix* BuildMatrixFromAnglesYXZ(FloatMatrix* out, const EulerAngles* a) {
  return RotateIdentity(out, RotateMatrixY, a->y, RotateMatrixX, a->x, a->z);
}

// Rows are three floats apart, so a column is every third element starting at c.
static FloatVector MatrixColumn(const FloatMatrix* m, int c) { return {m->m[c], m->m[3 + c], m->m[6 + c], 0.0f}; }

static void SetMatrixColumn(FloatMatrix* m, int c, const FloatVector* v) {
  m->m[c] = v->x;
  m->m[3 + c] = v->y;
  m->m[6 + c] = v->z;
}

// Column 2 keeps its direction, column 1 is bent to be perpendicular to it, and column 0 is
// rebuilt from the other two without reading its old value. The result is right-handed even if the
// input was mirrored. Columns 1 and 2 must be non-zero and not parallel, or a cross product of
// length zero reaches NormalizeVector.
void OrthonormalizeMatrix(FloatMatrix* m) {
  FloatVector c1 = MatrixColumn(m, 1), c2 = MatrixColumn(m, 2), c0;
  NormalizeVector(&c2);
  NormalizeVector(ComputeCrossProduct(&c0, &c1, &c2));
  NormalizeVector(ComputeCrossProduct(&c1, &c2, &c0));
  SetMatrixColumn(m, 0, &c0);
  SetMatrixColumn(m, 1, &c1);
  SetMatrixColumn(m, 2, &c2);
}

void SetCurrentTranslation(const float t[3]) {
  CurrentTranslationX = t[0];
  CurrentTranslationY = t[1];
  CurrentTranslationZ = t[2];
}

// --- vectors -----------------------------------------------------------------------

static inline float SquaredLength(const FloatVector* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float ComputeDotProduct(const FloatVector* a, const FloatVector* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

FloatVector* ComputeCrossProduct(FloatVector* out, const FloatVector* a, const FloatVector* b) {
  // Built in a temporary so that out may be a or b.
  FloatVector t = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, 0.0f};
  *out = t;
  return out;
}

FloatVector* NormalizeVector(FloatVector* v) {
  // A zero vector makes this scale infinite and the components NaN, so callers must rule it out or
  // use CopyNormalizedVector.
  float scale = 1.0f / std::sqrt(SquaredLength(v));
  v->x *= scale;
  v->y *= scale;
  v->z *= scale;
  return v;
}

FloatVector* CopyNormalizedVector(const FloatVector* src, FloatVector* dst) {
  float length = std::sqrt(SquaredLength(src));
  if (length == 0.0f) {
    dst->x = dst->y = dst->z = 0.0f;
  } else {
    dst->x = src->x / length;
    dst->y = src->y / length;
    dst->z = src->z / length;
  }
  return dst;
}

float ComputeVectorLength(const FloatVector* v) {
  float sum = SquaredLength(v);
  // Lengths up to 0.01 read as exactly 0, so callers can compare with zero to catch vectors too
  // short to give a direction.
  return sum <= 0.0001f ? 0.0f : std::sqrt(sum);
}

FloatVector* AddVector(FloatVector* a, const FloatVector* b) {
  a->x += b->x;
  a->y += b->y;
  a->z += b->z;
  return a;
}

FloatVector* NegateVector(FloatVector* v) { return CopyNegatedVector(v, v); }

FloatVector* CopyNegatedVector(FloatVector* dst, const FloatVector* src) {
  dst->x = -src->x;
  dst->y = -src->y;
  dst->z = -src->z;
  return dst;
}

// --- ground-plane tests ---------------------------------------------------------------
// 32-bit products that wrap, as the game's own arithmetic does; the level's
// ground polygons are small enough never to reach that.

static int32_t IsPointInsideCorners(int32_t x, int32_t z, const int32_t* corners, int count) {
  // Corner order matters: for (0,0), (0,10), (10,10), (10,0) the point (5,5) gives 50 on every
  // edge, but the reverse order gives -50 and rejects it. A repeated corner gives 0 and rejects
  // nothing, so a quad may collapse to a triangle.
  for (int i = 0; i < count; i++) {
    int n = (i + 1) % count;
    int32_t xi = corners[2 * i], zi = corners[2 * i + 1];
    int32_t xn = corners[2 * n], zn = corners[2 * n + 1];
    int32_t e = (x - xi) * (zn - zi) - (z - zi) * (xn - xi);
    if (e < 0) return 0;
  }
  return 1;
}

int32_t IsPointInQuad(int32_t x, int32_t z, const int32_t corners[8]) { return IsPointInsideCorners(x, z, corners, 4); }

int32_t IsPointInTriangle(int32_t x, int32_t z, const int32_t corners[6]) {
  return IsPointInsideCorners(x, z, corners, 3);
}

int32_t IsPointInPolygon(int32_t count, const FloatVector* points, float px, float py) {
  // The winding comes from the first three points; fewer is no polygon.
  if (count < 3) return 0;
  const FloatVector* p = points;
  // The sign of d tells the winding, and an inside point has e of the opposite sign or zero. For
  // (0,0), (10,0), (10,10), d is 100 and the point (5,2) gives e = -20 on the first edge.
  float d = (p[0].x - p[1].x) * (p[0].y - p[2].y) - (p[0].y - p[1].y) * (p[0].x - p[2].x);
  for (int32_t i = 0; i < count; i++) {
    const FloatVector& a = p[i];
    const FloatVector& b = p[(i + 1) % count];
    float e = (px - a.x) * (b.y - a.y) + (py - a.y) * (a.x - b.x);
    if (d >= 0.0f ? e > 0.0f : e < 0.0f) return 0;
  }
  return 1;
}

// Integer division that cannot trap: the one overflowing quotient, INT32_MIN / -1,
// wraps as the rest of the 32-bit arithmetic does.
static inline int32_t DivideWrapping(int32_t n, int32_t d) { return d == -1 ? -n : n / d; }

// Both non-zero and of one sign.
static inline bool SameSideStrict(int32_t r1, int32_t r2) { return r1 != 0 && r2 != 0 && (r1 ^ r2) >= 0; }

int32_t IntersectSegments(const int32_t p1[2], const int32_t p2[2], const int32_t q1[2], const int32_t q2[2],
                          int32_t* x, int32_t* y) {
  // The line through p1 and p2 as a1*x + b1*y + c1 = 0. Putting q1 and q2 into it tells by sign
  // which side each lies on; an end exactly on the line gives 0 and is not rejected.
  int32_t a1 = p2[1] - p1[1], b1 = p1[0] - p2[0], c1 = p2[0] * p1[1] - p1[0] * p2[1];
  if (SameSideStrict(a1 * q1[0] + b1 * q1[1] + c1, a1 * q2[0] + b1 * q2[1] + c1)) return 0;
  int32_t a2 = q2[1] - q1[1], b2 = q1[0] - q2[0], c2 = q2[0] * q1[1] - q1[0] * q2[1];
  if (SameSideStrict(a2 * p1[0] + b2 * p1[1] + c2, a2 * p2[0] + b2 * p2[1] + c2)) return 0;
  int32_t denominator = a1 * b2 - a2 * b1;
  // Parallel lines that passed both side tests lie on one line. The segments need not overlap for
  // this, and x and y are left unwritten.
  if (denominator == 0) return 2;
  // Half the denominator, added away from zero, turns the truncating division into rounding to
  // nearest. For (0,0)-(10,10) against (0,5)-(10,5), num is -500 and the denominator -100, so -550
  // / -100 gives 5.
  int32_t offset = (denominator < 0 ? -denominator : denominator) / 2;
  int32_t num = b1 * c2 - b2 * c1;
  *x = DivideWrapping(num < 0 ? num - offset : num + offset, denominator);
  num = a2 * c1 - a1 * c2;
  *y = DivideWrapping(num < 0 ? num - offset : num + offset, denominator);
  return 1;
}

int32_t ClipSegmentEdge(int32_t denominator, int32_t numerator, float* tEnter, float* tLeave) {
  // The edge keeps points with t * denominator >= numerator. A zero denominator means the segment
  // runs parallel to the edge, so the numerator's sign alone decides whether it is outside.
  if (denominator == 0) return numerator > 0 ? 0 : 1;
  float t = static_cast<float>(numerator) / static_cast<float>(denominator);
  // A positive denominator means the segment enters at t and can only raise tEnter; a negative one
  // means it leaves and can only lower tLeave. Once the two would cross, nothing is left.
  if (denominator > 0) {
    if (t > *tLeave) return 0;
    if (t > *tEnter) *tEnter = t;
  } else {
    if (t < *tEnter) return 0;
    if (t < *tLeave) *tLeave = t;
  }
  return 1;
}

int32_t ClipSegmentToRect(const int32_t rect[4], const int32_t p[2], const int32_t q[2], int32_t outStart[2],
                          int32_t outEnd[2]) {
  int32_t dx = q[0] - p[0], dy = q[1] - p[1];
  if (dx == 0 && dy == 0) return 0;
  // The interval starts as the whole segment and is narrowed by the four edge calls in turn. For
  // rect (0,0,100,100) and (-50,50)-(150,50) it ends as 0.25..0.75, giving the ends (0,50) and
  // (100,50).
  float tEnter = 0.0f, tLeave = 1.0f;
  if (!ClipSegmentEdge(dx, rect[0] - p[0], &tEnter, &tLeave)) return 0;
  if (!ClipSegmentEdge(-dx, p[0] - rect[2], &tEnter, &tLeave)) return 0;
  if (!ClipSegmentEdge(dy, rect[1] - p[1], &tEnter, &tLeave)) return 0;
  if (!ClipSegmentEdge(-dy, p[1] - rect[3], &tEnter, &tLeave)) return 0;
  // A result of 0 covers both a segment wholly inside and one that was rejected, so a caller that
  // must tell them apart needs its own test.
  int32_t moved = 0;
  if (tLeave < 1.0f) {
    // The offset from p is what gets truncated, so a clipped end is rounded toward p whichever way
    // the segment runs.
    outEnd[0] = p[0] + TruncateFloatToInt(tLeave * static_cast<float>(dx));
    outEnd[1] = p[1] + TruncateFloatToInt(tLeave * static_cast<float>(dy));
    moved = 1;
  }
  if (tEnter > 0.0f) {
    outStart[0] = p[0] + TruncateFloatToInt(tEnter * static_cast<float>(dx));
    outStart[1] = p[1] + TruncateFloatToInt(tEnter * static_cast<float>(dy));
    moved = 1;
  }
  return moved;
}

// --- fixed point ----------------------------------------------------------------------

void SetFixedMatrix(const FixedMatrix* m) { FixedRotation = *m; }

void SetFixedTranslation(const IntVector* t) {
  FixedTranslation[0] = t->x;
  FixedTranslation[1] = t->y;
  FixedTranslation[2] = t->z;
}

void SetFixedVector(const ShortVector* v) {
  FixedInput[0] = v->x;
  FixedInput[1] = v->y;
  FixedInput[2] = v->z;
}

void TransformFixedVector(IntVector* out) {
  // 32-bit products that wrap, and an arithmetic shift: rounded to nearest,
  // halves upward.
  int32_t r[3];
  for (int i = 0; i < 3; i++) {
    const int16_t* row = &FixedRotation.m[3 * i];
    // 2048 is half of 4096 and makes the shift round. A product sum of 6144 (1.5) gives 2, and
    // -6144 gives -1.
    int32_t sum = row[0] * FixedInput[0] + row[1] * FixedInput[1] + row[2] * FixedInput[2] + 2048;
    r[i] = (sum >> 12) + FixedTranslation[i];
  }
  *out = IntVector{r[0], r[1], r[2]};
}

// --- quaternions --------------------------------------------------------------------

Quaternion* SetQuatIdentity(Quaternion* q) {
  q->x = q->y = q->z = 0.0f;
  q->w = 1.0f;
  return q;
}

float ComputeQuatDot(const Quaternion* a, const Quaternion* b) {
  return a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
}

// For a unit quaternion this is the inverse rotation.
Quaternion* ConjugateQuat(Quaternion* q) {
  q->x = -q->x;
  q->y = -q->y;
  q->z = -q->z;
  return q;
}

// All four signs flip, so the rotation stays the same; this is useful for bringing two quaternions
// to the same side before blending.
Quaternion* NegateQuat(Quaternion* q) {
  ConjugateQuat(q);
  q->w = -q->w;
  return q;
}

Quaternion* AddQuats(Quaternion* a, const Quaternion* b, Quaternion* out) {
  out->x = a->x + b->x;
  out->y = a->y + b->y;
  out->z = a->z + b->z;
  out->w = a->w + b->w;
  return a;
}

Quaternion* SubtractQuats(Quaternion* a, const Quaternion* b, Quaternion* out) {
  out->x = a->x - b->x;
  out->y = a->y - b->y;
  out->z = a->z - b->z;
  out->w = a->w - b->w;
  return a;
}

static inline float QuatSquaredLength(const Quaternion* q) {
  return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
}

float ComputeQuatLength(const Quaternion* q) {
  float sum = QuatSquaredLength(q);
  return sum <= 0.0001f ? 0.0f : std::sqrt(sum);
}

Quaternion* NormalizeQuat(Quaternion* q) {
  float length = std::sqrt(QuatSquaredLength(q));
  // Falling back to the identity keeps the result a valid rotation where a division would give
  // NaN.
  if (length == 0.0f) return SetQuatIdentity(q);
  q->x /= length;
  q->y /= length;
  q->z /= length;
  q->w /= length;
  return q;
}

// A plain component blend: the result between two unit quaternions is generally shorter than 1,
// and no sign is flipped when their dot product is negative. Callers that need a unit rotation by
// the shorter way must see to both.
Quaternion* LerpQuats(const Quaternion* a, const Quaternion* b, float t, Quaternion* out) {
  out->x = a->x + t * (b->x - a->x);
  out->y = a->y + t * (b->y - a->y);
  out->z = a->z + t * (b->z - a->z);
  out->w = a->w + t * (b->w - a->w);
  return out;
}

Quaternion* MultiplyQuats(const Quaternion* a, const Quaternion* b, Quaternion* out) {
  // All four results are computed before the first store, since each one reads every component of
  // both inputs.
  float w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
  float x = a->w * b->x + b->w * a->x + a->y * b->z - a->z * b->y;
  float y = a->w * b->y + b->w * a->y + a->z * b->x - a->x * b->z;
  float z = a->w * b->z + b->w * a->z + a->x * b->y - a->y * b->x;
  out->x = x;
  out->y = y;
  out->z = z;
  out->w = w;
  return out;
}

// The input must have unit length, or the result also scales and skews. With z = w = 0.7071, m[1]
// is -1 and m[3] is 1, the same quarter turn that BuildMatrixFromAngles gives for z = 1024.
FloatMatrix* BuildMatrixFromQuat(const Quaternion* q, FloatMatrix* out) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  float* m = out->m;
  m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
  m[1] = 2.0f * x * y - 2.0f * z * w;
  m[2] = 2.0f * x * z + 2.0f * y * w;
  m[3] = 2.0f * x * y + 2.0f * z * w;
  m[4] = 1.0f - 2.0f * z * z - 2.0f * x * x;
  m[5] = 2.0f * y * z - 2.0f * x * w;
  m[6] = 2.0f * x * z - 2.0f * y * w;
  m[7] = 2.0f * y * z + 2.0f * x * w;
  m[8] = 1.0f - 2.0f * x * x - 2.0f * y * y;
  return out;
}

const FloatMatrix* BuildQuatFromMatrix(const FloatMatrix* m, Quaternion* out) {
  const float* e = m->m;
  // The diagonal sum plus 1 equals 4w² for a rotation matrix, and w is taken as the positive root.
  // The divisions below need w above zero, so the matrix must not be a half turn, whose diagonal
  // sum is -1.
  float w = std::sqrt((e[0] + e[4] + e[8] + 1.0f) / 4.0f);
  float w4 = 4.0f * w;
  out->x = (e[7] - e[5]) / w4;
  out->y = (e[2] - e[6]) / w4;
  out->z = (e[3] - e[1]) / w4;
  out->w = w;
  return m;
}

Quaternion* BuildQuatFromAngles(const EulerAngles* a, Quaternion* out) {
  // Half angles, halved toward zero.
  int32_t hx = a->x / 2, hy = a->y / 2, hz = a->z / 2;
  // An odd angle loses its half step: 3 halves to 1. A full turn of 4096 halves to 2048, giving w
  // = -1, which is still the identity rotation.
  float sx = SinOf(hx), cx = CosOf(hx);
  float sy = SinOf(hy), cy = CosOf(hy);
  float sz = SinOf(hz), cz = CosOf(hz);
  // This is the product qz * qy * qx, so it matches Rz . Ry . Rx and not the order of
  // BuildMatrixFromAngles; the two agree when just one angle is non-zero.
  out->x = cy * sx * cz - sy * cx * sz;
  out->y = cy * sx * sz + sy * cx * cz;
  out->z = cy * cx * sz - sy * sx * cz;
  out->w = cy * cx * cz + sy * sx * sz;
  return NormalizeQuat(out);
}

// The axis must already have unit length, as nothing here normalises it. For axis (0, 0, 1) and
// angle 1024, m[1] is 1 and m[3] is -1, the opposite signs to BuildMatrixFromAngles.
FloatMatrix* BuildMatrixFromAxisAngle(int32_t angle, const FloatVector* axis, FloatMatrix* out) {
  float k = CosOf(angle), s = SinOf(angle), h = 1.0f - k;
  float x = axis->x, y = axis->y, z = axis->z;
  float* m = out->m;
  m[0] = 1.0f - h * (y * y + z * z);
  m[1] = h * x * y + z * s;
  m[2] = h * x * z - y * s;
  m[3] = h * x * y - z * s;
  m[4] = 1.0f - h * (z * z + x * x);
  m[5] = h * y * z + x * s;
  m[6] = h * x * z + y * s;
  m[7] = h * y * z - x * s;
  m[8] = 1.0f - h * (y * y + x * x);
  return out;
}
