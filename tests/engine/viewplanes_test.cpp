// The view planes from the camera, the draw distance, the two sphere tests
// and the quarter-turn cache.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera.h"
#include "engine/lights.h"
#include "engine/renderers.h"
#include "engine/viewplanes.h"
#include "render_fixture.h"

namespace {

// The plane values, TripodZoom and ScreenClipNeeded are globals that outlive a test, so each test
// here starts by setting the standard view and ends by clearing the zoom.
class ViewPlanes : public engine_test::PlayModeFixture {
 protected:
  void SetUp() override {
    PlayModeFixture::SetUp();
    engine_test::UseStandardView();
  }
  // A zoom left at 1 would make ScreenClipNeeded 1 for later tests, whose well-inside spheres
  // expect 0.
  void TearDown() override {
    TripodZoom = 0;
    PlayModeFixture::TearDown();
  }
  // Signed distance of a point from a plane, in world units because the normals have length 1:
  // negative inside the view, 0 on the plane, positive outside. The near plane has normal (0, 0,
  // -1) and d = -50, so a point at depth 100 gives -100 + 50 = -50.
  static float Side(const ViewPlane& p, const FloatVector& c) { return p.nx * c.x + p.ny * c.y + p.nz * c.z - p.d; }
};

TEST_F(ViewPlanes, EachPlanePassesThroughItsEdgeWithTheFixedTilt) {
  // Angles count 4096 to the full turn, so 475 is about 41.7 degrees, with a cosine near 0.746 and
  // a sine near 0.666.
  const float ca = std::cos(2 * 3.14159265f * 475 / 4096), sa = std::sin(2 * 3.14159265f * 475 / 4096);
  EXPECT_NEAR(ViewPlaneCos, ca, 1e-6f);
  EXPECT_NEAR(ViewPlaneSin, sa, 1e-6f);
  const struct {
    const char* what;
    const ViewPlane& plane;
    float nx, ny, nz;
    // For the four side planes this is the middle of a screen edge at the focal depth: 320 or 240
    // from the axis, 384 ahead.
    FloatVector on;  // a point on it
  } cases[] = {
      {"top", ViewPlaneTop, 0, -ca, -sa, {0, -240, 384, 0}},  {"bottom", ViewPlaneBottom, 0, ca, -sa, {0, 240, 384, 0}},
      {"left", ViewPlaneLeft, -ca, 0, -sa, {-320, 0, 384, 0}}, {"right", ViewPlaneRight, ca, 0, -sa, {320, 0, 384, 0}},
      {"near", ViewPlaneNear, 0, 0, -1, {0, 0, 50, 0}},       {"far", ViewPlaneFar, 0, 0, 1, {0, 0, 42000, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.plane.nx, c.nx, 1e-6f);
    EXPECT_NEAR(c.plane.ny, c.ny, 1e-6f);
    EXPECT_NEAR(c.plane.nz, c.nz, 1e-6f);
    EXPECT_NEAR(Side(c.plane, c.on), 0.0f, 1e-2f);
    // Inside is the negative side: a step along the normal leaves the view.
    const FloatVector out = {c.on.x + c.nx, c.on.y + c.ny, c.on.z + c.nz, 0};
    const FloatVector in = {c.on.x - c.nx, c.on.y - c.ny, c.on.z - c.nz, 0};
    // A step of one unit along a unit normal changes Side by 1, so half a unit leaves ample room
    // for the rounding allowed above.
    EXPECT_GT(Side(c.plane, out), 0.5f);
    EXPECT_LT(Side(c.plane, in), -0.5f);
  }
}

TEST_F(ViewPlanes, ATurnedCameraCarriesItsPlanesAlong) {
  CameraAngles = {200, 1300, 40};
  CameraPosition = {5000, -300, -7000, 0};
  // The planes are built last because they depend on both the camera's position and its matrix.
  BuildCameraMatrix();
  BuildViewPlanes();
  // A camera-space point p is at CameraPosition + p . CameraMatrix in the world.
  auto world = [](float x, float y, float z) {
    const float* m = CameraMatrix.m;
    return FloatVector{CameraPosition.x + x * m[0] + y * m[3] + z * m[6],
                       CameraPosition.y + x * m[1] + y * m[4] + z * m[7],
                       CameraPosition.z + x * m[2] + y * m[5] + z * m[8], 0};
  };
  EXPECT_NEAR(Side(ViewPlaneLeft, world(-320, 0, 384)), 0.0f, 0.05f);
  EXPECT_NEAR(Side(ViewPlaneBottom, world(0, 240, 384)), 0.0f, 0.05f);
  EXPECT_NEAR(Side(ViewPlaneNear, world(7, 3, 50)), 0.0f, 0.05f);
  // The tolerance is wider here because the depth of 42000 multiplies any rounding in the matrix:
  // an error of 0.00001 in one element moves the point by 0.42.
  EXPECT_NEAR(Side(ViewPlaneFar, world(-9, 4, 42000)), 0.0f, 0.5f);
  const FloatVector ahead = world(0, 0, 2000);
  for (const ViewPlane* p : {&ViewPlaneTop, &ViewPlaneBottom, &ViewPlaneLeft, &ViewPlaneRight, &ViewPlaneNear, &ViewPlaneFar})
    EXPECT_LT(Side(*p, ahead), 0.0f);
  EXPECT_EQ(TestSphereInView(ahead, 10), 1);
  EXPECT_EQ(TestSphereInView(world(0, 0, -2000), 10), 0);
  EXPECT_EQ(CurrentMatrix, &CameraMatrix);
}

TEST_F(ViewPlanes, TheSphereTestsClassifyAtEachPlane) {
  const struct {
    const char* what;
    FloatVector centre;
    float radius;
    // 0 is out of view, 1 in view and 2 crossing the near plane. The Far form adds 3 for a sphere
    // at the far plane, and still gives 3 at exactly r beyond it, where the plain form gives 0.
    int32_t inView, inViewFar;
    uint8_t screenClip;
  } cases[] = {
      {"well inside", {0, 0, 2000, 0}, 10, 1, 1, 0},
      {"exactly r beyond the far plane", {0, 0, 42100, 0}, 100, 0, 3, 0},
      {"crossing the far plane", {0, 0, 42000, 0}, 100, 1, 3, 0},
      {"beyond the far plane", {0, 0, 42200, 0}, 100, 0, 0, 0},
      // So close to the camera the sphere reaches across the top and bottom planes too.
      {"centre on the near plane", {0, 0, 50, 0}, 60, 2, 2, 1},
      {"crossing the near plane", {0, 0, 55, 0}, 60, 2, 2, 1},
      {"behind the near plane", {0, 0, 30, 0}, 10, 0, 0, 0},
      {"behind the camera", {0, 0, -500, 0}, 100, 0, 0, 0},
      {"far to the left", {-5000, 0, 1000, 0}, 100, 0, 0, 0},
      {"reaching across the right edge", {700, 0, 1000, 0}, 300, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TestSphereInView(c.centre, c.radius), c.inView);
    // Both tests report through the same ScreenClipNeeded, so it is read straight after each call,
    // and no value is expected of it for a sphere out of view.
    if (c.inView) {
      EXPECT_EQ(ScreenClipNeeded, c.screenClip);
    }
    EXPECT_EQ(TestSphereInViewFar(c.centre, c.radius), c.inViewFar);
    if (c.inViewFar) {
      EXPECT_EQ(ScreenClipNeeded, c.screenClip);
    }
  }
}

TEST_F(ViewPlanes, ASphereCentredOnASidePlanePassesAndAsksForScreenClipping) {
  // On the left plane at depth 3000.
  const float x = -(ViewPlaneSin * 3000.0f + ViewPlaneLeft.d) / ViewPlaneCos;
  // Solving Side = 0 for x gives about -2655 at this depth. The sphere's centre is then 0 from the
  // plane, well within its radius of 300, so it counts as visible although half of it lies
  // outside.
  ASSERT_NEAR(Side(ViewPlaneLeft, {x, 0, 3000, 0}), 0.0f, 1e-2f);
  EXPECT_EQ(TestSphereInView({x, 0, 3000, 0}, 300), 1);
  EXPECT_EQ(ScreenClipNeeded, 1);
}

TEST_F(ViewPlanes, ALongLensLosesCloseObjectsOnTheAxis) {
  // With focal length 1152 the side planes cross the axis about 794 ahead.
  FocalLength = 1152.0f;
  BuildViewPlanes();
  const FloatVector close = {0, 0, 100, 0};
  // The left plane goes through (-320, 0, 1152), so d is about 0.746 * 320 - 0.666 * 1152 = -528.
  // At depth 100 Side is -67 + 528, about 462 outside, and a radius of 460 falls short.
  EXPECT_NEAR(Side(ViewPlaneLeft, close), 462.0f, 1.0f);
  EXPECT_NEAR(Side(ViewPlaneRight, close), 462.0f, 1.0f);
  EXPECT_EQ(TestSphereInView(close, 460), 0);
  // The top and bottom planes, 240 from the axis at the focal depth, reach
  // closer still: about 522.
  EXPECT_NEAR(Side(ViewPlaneTop, close), 522.0f, 1.0f);
  EXPECT_EQ(TestSphereInView(close, 520), 0);
  // 525 exceeds the distance to all four side planes, and the sphere also spans the near plane at
  // 50, hence 2 and not 1.
  EXPECT_EQ(TestSphereInView(close, 525), 2);
  EXPECT_LT(Side(ViewPlaneLeft, {0, 0, 800, 0}), 0.0f);
  EXPECT_GT(Side(ViewPlaneLeft, {0, 0, 790, 0}), 0.0f);
  FocalLength = 384.0f;
  BuildViewPlanes();
  EXPECT_EQ(TestSphereInView(close, 20), 1);
}

TEST_F(ViewPlanes, TheTripodZoomAlwaysAsksForScreenClipping) {
  TripodZoom = 1;
  // The same sphere gives ScreenClipNeeded 0 in the table above, where there is no zoom.
  EXPECT_EQ(TestSphereInView({0, 0, 2000, 0}, 10), 1);
  EXPECT_EQ(ScreenClipNeeded, 1);
  EXPECT_EQ(TestSphereInViewFar({0, 0, 2000, 0}, 10), 1);
  EXPECT_EQ(ScreenClipNeeded, 1);
}

TEST_F(ViewPlanes, TheDrawDistanceMovesTheFarPlaneAndTheProjectionLimit) {
  SetDrawDistance(30003);
  EXPECT_EQ(DrawDistance, 30003.0f);
  // A quarter of 30003 is 7500.75, and 7500 is that with the fraction dropped.
  EXPECT_EQ(MaxProjectDepth, 30003 + 7500);
  // No BuildViewPlanes call comes between, so SetDrawDistance has to move the far plane itself.
  EXPECT_NEAR(ViewPlaneFar.d, 30003.0f, 1e-2f);
  EXPECT_EQ(TestSphereInView({0, 0, 30050, 0}, 10), 0);
  // A sphere crossing both planes is a near-plane crossing.
  SetDrawDistance(1000);
  // This sphere spans depths -100 to 1100, over the planes at 50 and 1000, and the near one
  // decides. The next spans 700 to 1100 and meets the far plane alone.
  EXPECT_EQ(TestSphereInViewFar({0, 0, 500, 0}, 600), 2);
  EXPECT_EQ(TestSphereInViewFar({0, 0, 900, 0}, 200), 3);
}

TEST_F(ViewPlanes, TheQuarterTurnCacheHoldsThisFramesMatricesAndLights) {
  // The cache is filled from YRotationTable, so the table has to exist first.
  ASSERT_NE(BuildYRotationTable(1), nullptr);
  CameraAngles = {100, 200, 0};
  BuildCameraMatrix();
  FrameCount3D = 777;
  LightVector = {0, 0, -1, 0};
  CacheQuarterTurnMatrices();
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    const int h = 1024 * k;
    // The stamp equals FrameCount3D, which marks the entry as made in this frame.
    EXPECT_EQ(HeadingMatrixStamps[h], 777);
    // transpose(Camera x R(h)), element by element.
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        float sum = 0;
        // The sum is row j of the camera matrix times column i of the rotation, yet it is compared
        // with row i, column j of the cache: that swap is the transpose.
        for (int n = 0; n < 3; n++) sum += CameraMatrix.m[3 * j + n] * YRotationTable[h].m[3 * n + i];
        EXPECT_NEAR(HeadingMatrixCache[h].m[3 * i + j], sum, 1e-5f);
      }
  }
  // The light travelling toward -z, seen from a model turned a quarter: the
  // turn takes the model's +x to world -z.
  EXPECT_NEAR(QuarterTurnLights[1].x, 1.0f, 1e-5f);
  EXPECT_NEAR(QuarterTurnLights[1].z, 0.0f, 1e-5f);
  EXPECT_NEAR(QuarterTurnLights[2].z, 1.0f, 1e-5f);
  EXPECT_NEAR(QuarterTurnLights[0].z, -1.0f, 1e-5f);
  FreeYRotationTable();
}

}  // namespace
