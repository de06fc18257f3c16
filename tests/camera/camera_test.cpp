// The camera matrix: from the camera's angles, and looking at a point.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera.h"
#include "support/maths_testing.h"

namespace {

using maths_testing::ExpectMatrixEq;
using maths_testing::ExpectMatrixNear;
using maths_testing::ExpectRotation;
using maths_testing::Matrix;
using maths_testing::Transposed;

class CameraMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override { maths_testing::LoadKitSineTable(); }
};

TEST_F(CameraMatrixTest, CameraMatrixFromAnglesAndLookAt) {
  CameraAngles = {200, 3500, 10};
  BuildCameraMatrix();
  FloatMatrix m;
  // The same angles go through the general builder, and the comparison takes no tolerance.
  ExpectMatrixEq(CameraMatrix, *BuildMatrixFromAngles(&m, &CameraAngles));
  ExpectMatrixEq(CameraMatrixTransposed, Transposed(CameraMatrix));

  CameraPosition = {100, 0, 0, 0};
  FloatVector target = {110, 0, 0, 0}, up = {0, -1, 0, 0};
  SetCameraLookAt(&target, &up);
  // The target lies 10 along +x, so the last row is the unit view direction (1, 0, 0); the middle
  // row is (0, 1, 0), the opposite of `up`.
  ExpectMatrixNear(CameraMatrix, Matrix(0, 0, -1, 0, 1, 0, 1, 0, 0), 1e-7f);
  ExpectMatrixEq(CameraMatrixTransposed, Transposed(CameraMatrix));
  target = {130, -40, 77, 0};
  SetCameraLookAt(&target, &up);
  ExpectRotation(CameraMatrix);
  // The offset from the camera is (30, -40, 77), about 91.81 long, so the view direction's x is
  // about 0.327.
  EXPECT_NEAR(CameraMatrix.m[6], 30 / std::sqrt(30.0f * 30 + 40 * 40 + 77 * 77), 1e-6f);
}

}  // namespace
