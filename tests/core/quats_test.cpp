// Quaternions: the Hamilton product with aliased outputs, normalising, the
// component-wise operations, and the conversions to and from matrices.
#include <cmath>

#include "core/fastmaths.h"
#include "support/maths_testing.h"

namespace {

using maths_testing::ExpectMatrixEq;
using maths_testing::ExpectMatrixNear;
using maths_testing::Matrix;

// The member between z and w gets the marker 42, so tests can tell whether an operation left it
// alone.
Quaternion Q(float x, float y, float z, float w) { return Quaternion{x, y, z, 42.0f, w}; }

// Leaves out the fourth member, which is not part of the quaternion's value.
void ExpectQuatEq(const Quaternion& a, const Quaternion& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(a.w, b.w);
}

FloatMatrix MatrixOf(const Quaternion& q) {
  FloatMatrix m;
  BuildMatrixFromQuat(&q, &m);
  return m;
}

FloatMatrix Product(const FloatMatrix& a, const FloatMatrix& b) {
  FloatMatrix out;
  MultiplyMatrices(&a, &b, &out);
  return out;
}

TEST(Quaternions, HamiltonProduct) {
  // In the last case w is 4 * 8 - 1 * 5 - 2 * 6 - 3 * 7 = -6 and x is 4 * 5 + 1 * 8 + 2 * 7 - 3 *
  // 6 = 24. The i j and j i cases fix the order of the factors.
  struct Case {
    Quaternion a, b, ab;
  } cases[] = {
      {Q(1, 0, 0, 0), Q(0, 1, 0, 0), Q(0, 0, 1, 0)},   // i j = k
      {Q(0, 1, 0, 0), Q(1, 0, 0, 0), Q(0, 0, -1, 0)},  // j i = -k
      {Q(1, 0, 0, 0), Q(1, 0, 0, 0), Q(0, 0, 0, -1)},  // i i = -1
      {Q(0, 0, 0, 1), Q(1, 2, 3, 4), Q(1, 2, 3, 4)},   // the identity
      {Q(1, 2, 3, 4), Q(5, 6, 7, 8), Q(24, 48, 48, -6)},
  };
  for (const Case& c : cases) {
    Quaternion out;
    ExpectQuatEq(*MultiplyQuats(&c.a, &c.b, &out), c.ab);
    // out may be either input: the product is formed before it is stored.
    Quaternion a = c.a, b = c.b;
    MultiplyQuats(&a, &b, &a);
    ExpectQuatEq(a, c.ab);
    a = c.a;
    MultiplyQuats(&a, &b, &b);
    ExpectQuatEq(b, c.ab);
  }
}

TEST(Quaternions, NormaliseLengthAndComponentWiseOperations) {
  Quaternion zero = Q(0, 0, 0, 0);
  // A quaternion without length becomes the identity, where a vector would become zero.
  NormalizeQuat(&zero);
  ExpectQuatEq(zero, Q(0, 0, 0, 1));
  EXPECT_EQ(zero.fourth, 42.0f);
  Quaternion q = Q(0, 3, 0, 4);
  NormalizeQuat(&q);
  EXPECT_FLOAT_EQ(q.y, 0.6f);
  EXPECT_FLOAT_EQ(q.w, 0.8f);
  EXPECT_EQ(q.fourth, 42.0f);

  // The first has length 0.01, short enough to be reported as 0; the second has the root of 1 + 4
  // + 4 + 16, which is 5.
  Quaternion tiny = Q(0.005f, 0.005f, 0.005f, 0.005f), five = Q(1, 2, 2, 4);
  EXPECT_EQ(ComputeQuatLength(&tiny), 0.0f);
  EXPECT_EQ(ComputeQuatLength(&five), 5.0f);

  Quaternion a = Q(1, 2, 3, 4), b = Q(5, 6, 7, 8), out = Q(0, 0, 0, 0);
  EXPECT_EQ(ComputeQuatDot(&a, &b), 70.0f);
  // The sum and the difference return their first input, whereas MultiplyQuats returns its output.
  EXPECT_EQ(AddQuats(&a, &b, &out), &a);
  ExpectQuatEq(out, Q(6, 8, 10, 12));
  EXPECT_EQ(SubtractQuats(&a, &b, &out), &a);
  ExpectQuatEq(out, Q(-4, -4, -4, -4));
  // Each component moves a quarter of the way: 1 + 0.25 * (5 - 1) = 2. The result is not
  // normalised.
  LerpQuats(&a, &b, 0.25f, &out);
  ExpectQuatEq(out, Q(2, 3, 4, 5));
  LerpQuats(&a, &b, 1.0f, &out);
  ExpectQuatEq(out, b);
  EXPECT_EQ(out.fourth, 42.0f);
  // Conjugating flips x, y and z in place; negating then flips all four, which leaves only w with
  // its sign changed.
  ConjugateQuat(&a);
  ExpectQuatEq(a, Q(-1, -2, -3, 4));
  NegateQuat(&a);
  ExpectQuatEq(a, Q(1, 2, 3, -4));
  Quaternion id = Q(5, 5, 5, 5);
  SetQuatIdentity(&id);
  ExpectQuatEq(id, Q(0, 0, 0, 1));
  EXPECT_EQ(id.fourth, 42.0f);
}

TEST(Quaternions, MatricesOfProductsAndRoundTrips) {
  ExpectMatrixEq(MatrixOf(Q(0, 0, 0, 1)), Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1));
  // A half turn about z: (0, 0, 1; 0).
  ExpectMatrixEq(MatrixOf(Q(0, 0, 1, 0)), Matrix(-1, 0, 0, 0, -1, 0, 0, 0, 1));
  Quaternion a = Q(0.1f, -0.5f, 0.3f, 0.8f), b = Q(-0.7f, 0.2f, 0.1f, 0.4f), ab;
  // The matrix of a product equals the product of the matrices only up to rounding, and both
  // inputs are given unit length first.
  NormalizeQuat(&a);
  NormalizeQuat(&b);
  MultiplyQuats(&a, &b, &ab);
  ExpectMatrixNear(MatrixOf(ab), Product(MatrixOf(a), MatrixOf(b)), 1e-6f);
  Quaternion back;
  FloatMatrix m = MatrixOf(a);
  EXPECT_EQ(BuildQuatFromMatrix(&m, &back), &m);
  // q and -q give the same matrix, so the way back has to settle on one of them. Comparing by
  // component works here because a.w is positive and the conversion returns that one.
  EXPECT_NEAR(back.x, a.x, 1e-6f);
  EXPECT_NEAR(back.y, a.y, 1e-6f);
  EXPECT_NEAR(back.z, a.z, 1e-6f);
  EXPECT_NEAR(back.w, a.w, 1e-6f);
}

TEST(Quaternions, FromAnglesTurnsByRzRyRx) {
  maths_testing::LoadKitSineTable();
  // These helpers index the table without a mask, so the angle sets below must stay within 0 to
  // 4095.
  auto rx = [](int a) { float s = SineTable[a], c = SineTable[a + 1024]; return Matrix(1, 0, 0, 0, c, -s, 0, s, c); };
  auto ry = [](int a) { float s = SineTable[a], c = SineTable[a + 1024]; return Matrix(c, 0, s, 0, 1, 0, -s, 0, c); };
  auto rz = [](int a) { float s = SineTable[a], c = SineTable[a + 1024]; return Matrix(c, -s, 0, s, c, 0, 0, 0, 1); };
  const EulerAngles sets[] = {{0, 0, 0}, {1024, 0, 0}, {0, 2048, 0}, {200, 1000, 3000}, {4094, 2, 1500}};
  for (const EulerAngles& e : sets) {
    SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
    Quaternion q;
    BuildQuatFromAngles(&e, &q);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    // For column vectors the turn about x comes first and the one about z last, the reverse of the
    // order in BuildMatrixFromAngles.
    ExpectMatrixNear(MatrixOf(q), Product(Product(rz(e.z), ry(e.y)), rx(e.x)), 2e-6f);
  }
  // Angles outside a turn (negative halves included) read inside the table and
  // turn the same way.
  EulerAngles wild = {-1024, 5120, -3000}, wrapped = {3072, 1024, 1096};
  Quaternion qw, qr;
  BuildQuatFromAngles(&wild, &qw);
  BuildQuatFromAngles(&wrapped, &qr);
  // The matrices are compared, not the quaternions. Angles are halved, so a whole turn of
  // difference becomes half a turn and flips the sign: -1024 and 3072 halve to -512 and 1536,
  // which are 2048 apart.
  ExpectMatrixNear(MatrixOf(qw), MatrixOf(qr), 2e-6f);
}

}  // namespace
