// The camera in the data kit's demo city, loaded as a game start loads it:
// every building carries a collision box the size of its block, and a camera
// inside one is pushed out through its nearest wall; the chase camera behind
// a car parked against a block comes in front of the wall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "camera/camera.h"
#include "camera/director.h"
#include "car/cars.h"
#include "core/maths.h"
#include "datakit/city.h"
#include "engine/lights.h"
#include "engine/modelprep.h"
#include "hud/pause.h"
#include "support/maths_testing.h"
#include "world/city_fixture.h"
#include "world/models.h"

namespace {

using namespace world_test;

class CameraInTheCity : public CityTest {
 protected:
  void SetUp() override {
    CityTest::SetUp();
    maths_testing::LoadKitSineTable();
    ASSERT_TRUE(LoadCity(datakit::DemoCityLevel()));
    ASSERT_NE(BuildYRotationTable(1), nullptr);
    std::memset(Cars, 0, sizeof Cars);
    GamePaused = 0;
    DirectorMode = DIRECTOR_MODE_GAME;
    ResetCamera();
  }
  void TearDown() override {
    FreeYRotationTable();
    CityTest::TearDown();
  }
  // The first building of the level's placed objects.
  static const MapObject* FindBuilding() {
    for (int32_t i = 0; i < MapObjectCount + MAP_REGION_SLOTS * REGION_MAX_OBJECTS; i++) {
      const MapObject& o = MapObjects[i];
      if (o.model >= datakit::kCityBlock1 && o.model <= datakit::kCityBlock3) return &o;
    }
    return nullptr;
  }
};

TEST_F(CameraInTheCity, EveryBlockHasOneBoxOfItsSize) {
  for (int32_t index : {datakit::kCityBlock1, datakit::kCityBlock2, datakit::kCityBlock3}) {
    SCOPED_TRACE(index);
    const Model* model = ModelTable[index];
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->collision, 0u);
    const uint8_t* list = ModelCollisionList(model);
    int32_t count;
    std::memcpy(&count, list, 4);
    ASSERT_EQ(count, 1);
    int16_t f[10];
    std::memcpy(f, list + 4, sizeof f);
    EXPECT_EQ(f[0], 0);  // oriented
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[3], 0);
    EXPECT_EQ(f[5], 0);  // angle
    EXPECT_EQ(f[7], 3000);
    EXPECT_EQ(f[9], 3000);
    EXPECT_EQ(f[2], -f[8] / 2);  // standing on the ground
    EXPECT_EQ(static_cast<float>(f[8]), ModelBounds[index].height);
  }
}

TEST_F(CameraInTheCity, ACameraInsideABuildingLeavesThroughItsNearestWall) {
  const MapObject* building = FindBuilding();
  ASSERT_NE(building, nullptr);
  Cars[0].worldPos[0] = static_cast<int32_t>(building->x) + 10000;
  ChaseCameraDistance = 1280.0f;
  CameraPosition = {building->x + 1000.0f, -500.0f, building->z - 300.0f, 0.0f};
  EXPECT_EQ(CollideCameraWithScenery(1), 1);
  EXPECT_NEAR(CameraPosition.x, building->x + 1550.0f, 0.01f);
  EXPECT_NEAR(CameraPosition.z, building->z - 300.0f, 0.01f);
  // Out, it stays out.
  EXPECT_EQ(CollideCameraWithScenery(1), 0);
}

// A car parked with its back 300 from a block's wall, facing away from it:
// the chase camera, 1280 behind, would stand inside the block; it stands in
// front of the wall, and the chase distance shrinks to match.
TEST_F(CameraInTheCity, TheChaseCameraOfACarParkedAgainstABlockStaysInFrontOfTheWall) {
  const MapObject* building = FindBuilding();
  ASSERT_NE(building, nullptr);
  CarState& car = Cars[0];
  car.worldPos[0] = static_cast<int32_t>(building->x) + 1500 + 300;
  car.worldPos[1] = 60;
  car.worldPos[2] = static_cast<int32_t>(building->z);
  car.heading = 1024;
  ChaseCameraYaw = 3072;
  for (int tick = 0; tick < 20; tick++) {
    UpdateCamera(0);
    EXPECT_GE(CameraPosition.x, building->x + 1550.0f - 0.01f) << tick;
  }
  EXPECT_LE(ChaseCameraDistance, 260.0f);
  // Looking at the car from there.
  const float dx = static_cast<float>(car.worldPos[0]) - CameraPosition.x;
  EXPECT_GT(dx, 0.0f);
  EXPECT_NEAR(CameraMatrix.m[6], dx / std::sqrt(dx * dx + std::pow(-60.0f - CameraPosition.y, 2.0f)), 0.02f);
}

}  // namespace
