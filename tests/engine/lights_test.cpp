// Point lights, world lights, the per-model light list, the lighting rule, the
// heading table and the directional light.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "core/debuglog.h"
#include "core/fastmaths.h"
#include "core/memory.h"
#include "engine/lights.h"
#include "frontend/config.h"
#include "model_fixture.h"
#include "render_fixture.h"
#include "support/maths_testing.h"
#include "support/testing.h"
#include "world/daynight.h"
#include "world/map.h"

namespace {

class Lights : public engine_test::PlayModeFixture {
 protected:
  void SetUp() override {
    PlayModeFixture::SetUp();
    engine_test::UseStandardView();
    ClearPointLights();
    QueuedWorldLightCount = 0;
    NightLevel = 128;
    MirrorEnabled = 0;
    // Every cell of the window around the camera's cell is visible.
    std::memset(ViewCellMask, 1, sizeof ViewCellMask);
    CameraCell[0] = CameraCell[1] = 0;
  }
};

TEST_F(Lights, ALightInViewIsKeptInCameraSpaceWithItsColourDimmedByTheNight) {
  // Turned and moved camera: a light 500 ahead of it lands on its z axis.
  CameraAngles = {100, 700, 30};
  CameraPosition = {1000, -200, 3000, 0};
  BuildCameraMatrix();
  BuildViewPlanes();
  const FloatVector ahead = {CameraPosition.x + 500 * CameraMatrix.m[6], CameraPosition.y + 500 * CameraMatrix.m[7],
                             CameraPosition.z + 500 * CameraMatrix.m[8], 0};
  AddPointLight(ahead, 300, 255, 100, 3);
  ASSERT_EQ(PointLightCount, 1);
  const PointLight& l = PointLights[0];
  EXPECT_NEAR(l.x, 0.0f, 1e-2f);
  EXPECT_NEAR(l.y, 0.0f, 1e-2f);
  EXPECT_NEAR(l.z, 500.0f, 1e-2f);
  EXPECT_EQ(l.radius, 300);
  EXPECT_EQ(l.r, 127.0f);  // (255 x 128) >> 8
  EXPECT_EQ(l.g, 50.0f);
  EXPECT_EQ(l.b, 1.0f);
  EXPECT_EQ(l.radiusSquared, 90000.0f);
  EXPECT_FLOAT_EQ(l.reciprocalRadiusSquared, 1.0f / 90000.0f);
  EXPECT_EQ(CurrentMatrix, &CameraMatrixTransposed);
  // By day it is added all the same, and brightens nothing.
  NightLevel = 0;
  AddPointLight(ahead, 300, 255, 255, 255);
  ASSERT_EQ(PointLightCount, 2);
  EXPECT_EQ(PointLights[1].r + PointLights[1].g + PointLights[1].b, 0.0f);
}

TEST_F(Lights, ALightBehindTheCameraCountsOnlyWithTheMirror) {
  const FloatVector behind = {0, 0, -1000, 0};
  AddPointLight(behind, 100, 255, 255, 255);
  EXPECT_EQ(PointLightCount, 0);
  MirrorEnabled = 1;
  AddPointLight(behind, 100, 255, 255, 255);
  ASSERT_EQ(PointLightCount, 1);
  EXPECT_EQ(PointLights[0].z, -1000.0f);  // kept where it is, not mirrored
  // Outside both views it is dropped even with the mirror.
  AddPointLight({50000, 0, 0, 0}, 100, 255, 255, 255);
  EXPECT_EQ(PointLightCount, 1);
}

TEST_F(Lights, TwentyLightsAndTwentyQueuedLightsAtMost) {
  for (int i = 0; i < 25; i++) AddPointLight({0, 0, 1000.0f + static_cast<float>(i), 0}, 100, i, 0, 0);
  EXPECT_EQ(PointLightCount, MAX_POINT_LIGHTS);
  EXPECT_EQ(PointLights[19].z, 1019.0f);
  for (int i = 0; i < 25; i++) AddWorldLight({1.0f * static_cast<float>(i), 2, 3, 0}, 2000, 255, 128, i);
  EXPECT_EQ(QueuedWorldLightCount, MAX_POINT_LIGHTS);
  // Queued as given: nothing is scaled or tested until the next frame.
  EXPECT_EQ(QueuedWorldLights[19].x, 19.0f);
  EXPECT_EQ(QueuedWorldLights[19].radius, 2000);
  EXPECT_EQ(QueuedWorldLights[19].g, 128.0f);
  EXPECT_EQ(QueuedWorldLights[19].b, 19.0f);
  ClearPointLights();
  EXPECT_EQ(PointLightCount, 0);
}

TEST(LightingRule, AmbientWhenTurnedAwayAndCappedAtOne) {
  AmbientLight = 0.5f;
  const struct {
    float dot, want;
  } cases[] = {{-0.0f, 0.5f}, {-0.3f, 0.5f}, {0.0f, 0.5f}, {0.25f, 0.75f}, {0.7f, 1.0f}, {1.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_EQ(LightIntensity(c.dot), c.want) << c.dot;
}

using HeadingTable = engine_test::PlayModeFixture;

TEST_F(HeadingTable, OneMatrixPerHeadingAndNoLeakOnASecondBuild) {
  ResetMemoryLog();
  ASSERT_NE(BuildYRotationTable(1), nullptr);
  ASSERT_NE(BuildYRotationTable(1), nullptr);
  int live = 0;
  for (const MemoryLogEntry& e : MemoryLog) live += e.block != nullptr;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(MemoryAllocatedTotal - MemoryFreedTotal, static_cast<int32_t>(4096 * sizeof(FloatMatrix)));
  const FloatMatrix& quarter = YRotationTable[1024];
  // A quarter turn takes the model's +x to world -z (a column vector).
  EXPECT_NEAR(quarter.m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(quarter.m[3], 0.0f, 1e-6f);
  EXPECT_NEAR(quarter.m[6], -1.0f, 1e-6f);
  EXPECT_EQ(YRotationTable[0].m[0], 1.0f);
  EXPECT_EQ(YRotationTable[0].m[4], 1.0f);
  EXPECT_NEAR(YRotationTable[4095].m[8], 1.0f, 1e-5f);
  FreeYRotationTable();
  EXPECT_EQ(YRotationTable, nullptr);
  EXPECT_EQ(MemoryAllocatedTotal, MemoryFreedTotal);
}

// --- the directional light ---------------------------------------------------------

class DirectionalLight : public ::testing::Test {
 protected:
  void SetUp() override { maths_testing::LoadKitSineTable(); }
};

TEST_F(DirectionalLight, LightDirectionIsNormalisedAndAZeroOneIsRefused) {
  DebugLogEnabled = 1;
  SetLightDirection(0.0f, 3.0f, -4.0f);
  EXPECT_EQ(LightVector.x, 0.0f);
  EXPECT_FLOAT_EQ(LightVector.y, 0.6f);
  EXPECT_FLOAT_EQ(LightVector.z, -0.8f);
  for (float bad : {0.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
    SetLightDirection(bad, bad, bad);
    EXPECT_EQ(LightVector.x, 0.0f) << bad;
    EXPECT_FLOAT_EQ(LightVector.y, 0.6f) << bad;
  }
  std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  EXPECT_NE(std::string(log.begin(), log.end()).find("SetLightDirection: light direction (0, 0, 0)"),
            std::string::npos);

  // The light from the camera is the camera matrix's row 2.
  CameraAngles = {300, 1000, 50};
  BuildCameraMatrix();
  SetLightFromCamera();
  EXPECT_EQ(CurrentMatrix, &CameraMatrix);
  EXPECT_EQ(LightVector.x, CameraMatrix.m[6]);
  EXPECT_EQ(LightVector.y, CameraMatrix.m[7]);
  EXPECT_EQ(LightVector.z, CameraMatrix.m[8]);
}

}  // namespace
