// Rotation matrices from angles, the in-place rotations, the products in both
// vector conventions and the small vector operations.
#include <cmath>
#include <limits>
#include <numbers>

#include <string>
#include <vector>

#include "core/fastmaths.h"
#include "support/maths_testing.h"
#include "support/testing.h"

namespace {

using maths_testing::ExpectMatrixEq;
using maths_testing::ExpectMatrixNear;
using maths_testing::ExpectRotation;
using maths_testing::Identity;
using maths_testing::Matrix;
using maths_testing::Transposed;

// Builds the expected matrices from the same sine table that the tested code reads, so the
// tolerances mainly have to cover float rounding in the products.
class Matrices : public ::testing::Test {
 protected:
  // S and C read the table, so it has to be filled before any test body runs.
  void SetUp() override { maths_testing::LoadKitSineTable(); }

  // A turn has 4096 units. The mask wraps negative angles too: -1024 & 4095 is 3072.
  static float S(int angle) { return SineTable[angle & 4095]; }
  // The cosine is the sine a quarter turn further on. The 1024 is added after the mask, so the
  // index reaches up to 5119 and the table must extend past one turn.
  static float C(int angle) { return SineTable[(angle & 4095) + 1024]; }
  // Elements are given row by row, and the matrices are meant for column vectors: Rx(1024) takes y
  // to z.
  static FloatMatrix Rx(int a) { return Matrix(1, 0, 0, 0, C(a), -S(a), 0, S(a), C(a)); }
  static FloatMatrix Ry(int a) { return Matrix(C(a), 0, S(a), 0, 1, 0, -S(a), 0, C(a)); }
  static FloatMatrix Rz(int a) { return Matrix(C(a), -S(a), 0, S(a), C(a), 0, 0, 0, 1); }
  // Leans on MultiplyMatrices, which is itself checked against hand-computed numbers further down.
  static FloatMatrix Product(const FloatMatrix& a, const FloatMatrix& b) {
    FloatMatrix out;
    MultiplyMatrices(&a, &b, &out);
    return out;
  }
};

// The first two sets are also used by index, so their places matter. The others mix general angles
// with the edges of the table, such as 4095.
const EulerAngles kAngleSets[] = {{0, 0, 0}, {0, 1024, 0}, {100, 2000, 3000}, {4095, 1, 2047}, {3072, 512, 1536}};

TEST_F(Matrices, FromAnglesIsRxRyRzAndMatchesTheRotationCalls) {
  FloatMatrix m;
  ExpectMatrixEq(*BuildMatrixFromAngles(&m, &kAngleSets[0]), Identity());
  BuildMatrixFromAngles(&m, &kAngleSets[1]);
  // With y at a quarter turn the sine is 1 and the cosine 0, which leaves just Ry. The small
  // tolerance allows for a cosine that is not exactly 0.
  ExpectMatrixNear(m, Matrix(0, 0, 1, 0, 1, 0, -1, 0, 0), 1e-7f);
  for (const EulerAngles& a : kAngleSets) {
    SCOPED_TRACE(testing::Message() << "angles " << a.x << " " << a.y << " " << a.z);
    BuildMatrixFromAngles(&m, &a);
    ExpectMatrixNear(m, Product(Product(Rx(a.x), Ry(a.y)), Rz(a.z)), 1e-6f);
    ExpectRotation(m);
    FloatMatrix xyz, yxz;
    ExpectMatrixNear(*BuildMatrixFromAnglesXYZ(&xyz, &a), m, 1e-6f);
    // Only the first two factors change places compared with the XYZ order.
    ExpectMatrixNear(*BuildMatrixFromAnglesYXZ(&yxz, &a), Product(Product(Ry(a.y), Rx(a.x)), Rz(a.z)), 1e-6f);
  }
}

TEST_F(Matrices, AnglesOutsideATurnWrapInsteadOfReadingPastTheTable) {
  // Each angle differs from its partner by one turn: -1024 + 4096 = 3072, 5120 - 4096 = 1024 and
  // -4000 + 4096 = 96. Both calls then use the same table entries, so exact equality can be asked
  // for.
  EulerAngles wild = {-1024, 5120, -4000}, wrapped = {3072, 1024, 96};
  FloatMatrix a, b;
  ExpectMatrixEq(*BuildMatrixFromAngles(&a, &wild), *BuildMatrixFromAngles(&b, &wrapped));
}

TEST_F(Matrices, RotationsInPlaceBy0And1024) {
  FloatMatrix any = Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
  void (*rotations[])(FloatMatrix*, int32_t) = {RotateMatrixX, RotateMatrixY, RotateMatrixZ};
  for (auto rotate : rotations) {
    FloatMatrix m = any;
    rotate(&m, 0);
    ExpectMatrixEq(m, any);
  }
  struct Quarter {
    void (*rotate)(FloatMatrix*, int32_t);
    FloatMatrix expected;
  } quarters[] = {
      {RotateMatrixX, Matrix(1, 0, 0, 0, 0, -1, 0, 1, 0)},
      {RotateMatrixY, Matrix(0, 0, 1, 0, 1, 0, -1, 0, 0)},
      {RotateMatrixZ, Matrix(0, -1, 0, 1, 0, 0, 0, 0, 1)},
  };
  for (const Quarter& q : quarters) {
    FloatMatrix m = Identity();
    q.rotate(&m, 1024);
    ExpectMatrixNear(m, q.expected, 1e-7f);
  }
  // m.R(angle) on a general matrix, for every axis.
  FloatMatrix m = any;
  // The rotation is multiplied on from the right. The start matrix is no rotation and does not
  // commute with Rx, so a product formed in the wrong order would fail.
  RotateMatrixX(&m, 300);
  ExpectMatrixNear(m, Product(any, Rx(300)), 1e-5f);
  m = any;
  RotateMatrixY(&m, 3900);
  ExpectMatrixNear(m, Product(any, Ry(3900)), 1e-5f);
  m = any;
  RotateMatrixZ(&m, 2222);
  ExpectMatrixNear(m, Product(any, Rz(2222)), 1e-5f);
}

TEST_F(Matrices, ProductsAgainstHandComputedOnes) {
  const FloatMatrix a = Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
  const FloatMatrix b = Matrix(2, 0, 1, 1, 3, 0, 0, 1, 4);
  // For example, row 0 of a times column 0 of b is 1 * 2 + 2 * 1 + 3 * 0 = 4, and times column 2
  // it is 1 * 1 + 2 * 0 + 3 * 4 = 13.
  const FloatMatrix ab = Matrix(4, 9, 13, 13, 21, 28, 22, 33, 43);
  FloatMatrix out;
  MultiplyMatrices(&a, &b, &out);
  ExpectMatrixEq(out, ab);
  // The result is the transpose of the whole product a.b, not a times the transpose of b.
  MultiplyMatricesTransposed(&a, &b, &out);
  ExpectMatrixEq(out, Transposed(ab));
  // An out that is one of the inputs still gets the product.
  FloatMatrix x = a;
  MultiplyMatrices(&x, &b, &x);
  ExpectMatrixEq(x, ab);
  x = b;
  MultiplyMatricesTransposed(&a, &x, &x);
  ExpectMatrixEq(x, Transposed(ab));
  FloatMatrix t;
  TransposeMatrix(&a, &t);
  ExpectMatrixEq(t, Matrix(1, 4, 7, 2, 5, 8, 3, 6, 9));
  // In place, each pair must be swapped without losing the value that is overwritten first.
  TransposeMatrix(&t, &t);
  ExpectMatrixEq(t, a);
}

TEST_F(Matrices, RowVectorAndColumnVectorProducts) {
  FloatMatrix a = Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9), at;
  TransposeMatrix(&a, &at);
  FloatVector v = {1, 2, 3, 99};
  // Both vector products take their matrix from this global pointer, so it must be set before the
  // calls and the matrix must outlive them.
  CurrentMatrix = &a;
  MultiplyVectorMatrix(&v);
  // The row vector meets column 0: 1 * 1 + 2 * 4 + 3 * 7 = 30. As a column vector further down it
  // meets row 0: 1 * 1 + 2 * 2 + 3 * 3 = 14.
  EXPECT_EQ(v.x, 30);
  EXPECT_EQ(v.y, 36);
  EXPECT_EQ(v.z, 42);
  EXPECT_EQ(v.fourth, 99);  // only x, y, z are touched
  v = {1, 2, 3, 99};
  MultiplyMatrixVector(&v);
  EXPECT_EQ(v.x, 14);
  EXPECT_EQ(v.y, 32);
  EXPECT_EQ(v.z, 50);
  // v.M equals transpose(M).v.
  FloatVector p = {0.5f, -7.25f, 3.0f, 0}, q = p;
  MultiplyVectorMatrix(&p);
  CurrentMatrix = &at;
  MultiplyMatrixVector(&q);
  EXPECT_EQ(p.x, q.x);
  EXPECT_EQ(p.y, q.y);
  EXPECT_EQ(p.z, q.z);
  // For a rotation the two undo each other.
  FloatMatrix r;
  EulerAngles angles = {300, 1700, 2900};
  BuildMatrixFromAngles(&r, &angles);
  CurrentMatrix = &r;
  FloatVector w = {100, -250, 33, 0};
  // The first call applies R and the second its transpose, which for a rotation is the inverse, so
  // w comes back up to rounding.
  MultiplyMatrixVector(&w);
  MultiplyVectorMatrix(&w);
  EXPECT_NEAR(w.x, 100, 1e-3);
  EXPECT_NEAR(w.y, -250, 1e-3);
  EXPECT_NEAR(w.z, 33, 1e-3);
}

TEST_F(Matrices, OrthonormalizeKeepsColumnTwoAndSquaresTheRest) {
  FloatMatrix m;
  EulerAngles angles = {700, 1300, 100};
  BuildMatrixFromAngles(&m, &angles);
  FloatMatrix skewed = m;
  // Column 2 (elements 2, 5 and 8) is scaled evenly by 3, which keeps its direction. The others
  // get factors from 1.00 to 1.07 that differ by row, so columns 0 and 1 are tilted as well as
  // stretched.
  for (int i = 0; i < 9; i++) skewed.m[i] *= (i % 3 == 2) ? 3.0f : 1.0f + 0.01f * i;
  OrthonormalizeMatrix(&skewed);
  ExpectRotation(skewed);
  ExpectMatrixNear(skewed, m, 1e-2f);
  // Normalising alone restores column 2, hence the much tighter tolerance than for the whole
  // matrix.
  for (int r = 0; r < 3; r++) EXPECT_NEAR(skewed.m[3 * r + 2], m.m[3 * r + 2], 1e-6f);
}

TEST_F(Matrices, AxisAngleIsTheTransposeOfTheUsualRotation) {
  // A unit vector, as 1/9 + 4/9 + 4/9 = 1; the formula below depends on that.
  FloatVector axis = {1.0f / 3, 2.0f / 3, 2.0f / 3, 0};
  FloatMatrix m;
  BuildMatrixFromAxisAngle(700, &axis, &m);
  // The usual (Rodrigues) matrix, in double.
  double t = 2 * std::numbers::pi * 700 / 4096, c = std::cos(t), s = std::sin(t), h = 1 - c;
  double x = axis.x, y = axis.y, z = axis.z;
  double usual[9] = {c + x * x * h,     x * y * h - z * s, x * z * h + y * s, y * x * h + z * s, c + y * y * h,
                     y * z * h - x * s, z * x * h - y * s, z * y * h + x * s, c + z * z * h};
  // Row and column are swapped in the index into usual, which compares m with the transpose, that
  // is, with a turn by the opposite angle.
  for (int r = 0; r < 3; r++)
    for (int col = 0; col < 3; col++) EXPECT_NEAR(m.m[3 * r + col], usual[3 * col + r], 1e-6) << r << col;
  FloatVector zAxis = {0, 0, 1, 0};
  BuildMatrixFromAxisAngle(1024, &zAxis, &m);
  ExpectMatrixNear(m, Transposed(Rz(1024)), 1e-7f);
}

TEST_F(Matrices, CurrentTranslationTakesTheThreeValues) {
  float t[3] = {1.5f, -2.5f, 3.5f};
  SetCurrentTranslation(t);
  EXPECT_EQ(CurrentTranslationX, 1.5f);
  EXPECT_EQ(CurrentTranslationY, -2.5f);
  EXPECT_EQ(CurrentTranslationZ, 3.5f);
}

TEST_F(Matrices, VectorOperations) {
  FloatVector a = {1, 2, 3, 5}, b = {4, 5, 6, 7}, out = {0, 0, 0, 9};
  // 1 * 4 + 2 * 5 + 3 * 6 = 32; the fourth members would add 35 if they were counted.
  EXPECT_EQ(ComputeDotProduct(&a, &b), 32);
  ComputeCrossProduct(&out, &a, &b);
  EXPECT_EQ(out.x, -3);
  EXPECT_EQ(out.y, 6);
  EXPECT_EQ(out.z, -3);
  ComputeCrossProduct(&a, &a, &b);  // out may be an input
  EXPECT_EQ(a.x, -3);
  EXPECT_EQ(a.y, 6);
  EXPECT_EQ(a.z, -3);

  FloatVector v = {3, 4, 0, 8};
  NormalizeVector(&v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_EQ(v.fourth, 8);
  FloatVector zero = {0, 0, 0, 0}, dst = {1, 1, 1, 1};
  // A vector without length gives zeros instead of a division by zero.
  CopyNormalizedVector(&zero, &dst);
  EXPECT_EQ(dst.x, 0);
  EXPECT_EQ(dst.y, 0);
  EXPECT_EQ(dst.z, 0);
  FloatVector src = {0, -2, 0, 0};
  CopyNormalizedVector(&src, &dst);
  EXPECT_EQ(dst.y, -1);

  // Lengths close to 0 are reported as exactly 0: three components of 0.005 measure about 0.0087
  // and give 0, while 0.02 comes back unchanged.
  struct LengthCase {
    FloatVector v;
    float length;
  } lengths[] = {{{3, 4, 12, 0}, 13}, {{0.005f, 0.005f, 0.005f, 0}, 0}, {{0.02f, 0, 0, 0}, 0.02f}};
  for (const LengthCase& c : lengths) EXPECT_FLOAT_EQ(ComputeVectorLength(&c.v), c.length) << c.v.x;

  FloatVector s = {1, 2, 3, 0}, t = {10, 20, 30, 0};
  AddVector(&s, &t);
  EXPECT_EQ(s.z, 33);
  NegateVector(&s);
  EXPECT_EQ(s.x, -11);
  // The destination comes first here, but second in CopyNormalizedVector.
  CopyNegatedVector(&dst, &s);
  EXPECT_EQ(dst.y, 22);
}

}  // namespace
