// Shared by the maths tests: the sine table loaded from the data kit's file,
// and matrix comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>

#include "core/fastmaths.h"
#include "core/maths.h"
#include "datakit/sine.h"

namespace maths_testing {

// Writes the data kit's "FSIN.DAT" into the game folder and loads it.
inline void LoadKitSineTable() {
  ASSERT_TRUE(datakit::WriteSineTable("FSIN.DAT"));
  ASSERT_EQ(LoadSineTable(), SINE_FILE_SIZE);
}

inline FloatMatrix Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8) {
  return FloatMatrix{{m0, m1, m2, m3, m4, m5, m6, m7, m8}};
}

inline void ExpectMatrixNear(const FloatMatrix& actual, const FloatMatrix& expected, float tolerance) {
  for (int i = 0; i < 9; i++) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

inline FloatMatrix Transposed(const FloatMatrix& m) {
  return Matrix(m.m[0], m.m[3], m.m[6], m.m[1], m.m[4], m.m[7], m.m[2], m.m[5], m.m[8]);
}

inline FloatMatrix Identity() { return Matrix(1, 0, 0, 0, 1, 0, 0, 0, 1); }

// Orthonormal with determinant 1.
inline void ExpectRotation(const FloatMatrix& m) {
  FloatMatrix product;
  const FloatMatrix t = Transposed(m);
  MultiplyMatrices(&m, &t, &product);
  ExpectMatrixNear(product, Identity(), 2e-6f);
  const float* e = m.m;
  float det = e[0] * (e[4] * e[8] - e[5] * e[7]) - e[1] * (e[3] * e[8] - e[5] * e[6]) + e[2] * (e[3] * e[7] - e[4] * e[6]);
  EXPECT_NEAR(det, 1.0f, 2e-6f);
}

inline void ExpectMatrixEq(const FloatMatrix& actual, const FloatMatrix& expected) {
  for (int i = 0; i < 9; i++) EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}

// For tests that set the play mode: each restores it itself; this checks that
// it did and puts round-to-nearest back whatever happened.
class PlayModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(std::fegetround(), FE_TONEAREST); }
  void TearDown() override {
    EXPECT_EQ(std::fegetround(), FE_TONEAREST) << "the test left a rounding mode behind";
    std::fesetround(FE_TONEAREST);
  }
};

}  // namespace maths_testing
