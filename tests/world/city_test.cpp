// The demo city as the game reads it: every region resident from the start,
// the start on the +x road, roads reaching far enough for the traffic, the
// ground's surfaces and their models, and a game start and end in it that
// leave nothing allocated.
#include <gtest/gtest.h>

#include <filesystem>

#include "city_fixture.h"
#include "datakit/city.h"
#include "datakit/config.h"
#include "datakit/frustum.h"
#include "engine/modelprep.h"
#include "engine/screen3d.h"
#include "shell/gamestart.h"
#include "world/models.h"
#include "world/sky.h"

namespace {

using namespace world_test;

class DemoCity : public CityTest {};

// Road cells from (column, row) stepping (dc, dr) while the cells hold roads.
int RoadRun(int32_t x, int32_t z, int32_t dx, int32_t dz) {
  int n = 0;
  for (;; ++n) {
    const uint16_t id = GetRoadIdAt(x + n * dx * 1500, z + n * dz * 1500);
    if (id == ROAD_ID_NONE || id == ROAD_ID_PAVEMENT) return n;
  }
}

TEST_F(DemoCity, TheStartLiesOnTheXRoadAndRoadsReachFarInEveryDirection) {
  ASSERT_TRUE(LoadCity(datakit::DemoCityLevel()));
  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(Resident(r), 1) << r;
  const uint16_t start = GetRoadIdAt(0, 0);
  ASSERT_LT(start, ROAD_ID_JUNCTION + 9);
  ASSERT_TRUE(GetGroundSurfaceAt(0, 0));
  EXPECT_EQ(SurfaceIndex, datakit::kCityRoad);
  // Along x from the start and along z from the road through the origin:
  // past 23 road cells each way, and one straight run of over 40.
  EXPECT_GT(RoadRun(0, 0, 1, 0), 23);
  EXPECT_GT(RoadRun(0, 0, -1, 0), 23);
  EXPECT_GT(RoadRun(0, 0, 0, 1), 23);
  EXPECT_GT(RoadRun(0, 0, 0, -1), 23);
  EXPECT_GT(RoadRun(-47000, 0, 1, 0), 40);
  // The x road's cells run along x; a cell beside the road is pavement.
  ASSERT_TRUE(GetGroundSurfaceAt(9000, 0));
  EXPECT_EQ(SurfaceDirection, 1024);
  EXPECT_EQ(GetRoadIdAt(9000, 3000), ROAD_ID_PAVEMENT);
}

TEST_F(DemoCity, EveryCellHasASurfaceWhoseModelFitsIt) {
  ASSERT_TRUE(LoadCity(datakit::DemoCityLevel()));
  int water = 0, bumpy = 0, ramps = 0, walls = 0;
  for (int32_t z = -46500; z <= 48000; z += 1500)  // every road cell's centre
    for (int32_t x = -48000; x < 48000; x += 1500) {
      ASSERT_EQ(GetGroundSurfaceAt(x, z), 1) << x << " " << z;  // no region lacks its surface map
      ASSERT_LT(SurfaceIndex, ModelCount);
      const Model* model = ModelTable[SurfaceIndex];
      ASSERT_NE(model, nullptr);
      water += (model->shapeFlags & MODEL_WATER) != 0;
      bumpy += (model->kindFlags & MODEL_BUMPY) != 0;
      if (SurfaceIndex == datakit::kCityRamp) {
        ++ramps;
        EXPECT_NE(GroundSurfaceTable[SurfaceIndex], nullptr);
      }
      const int32_t word = GetRoadSurfaceWordAt(x, z);
      if (((word >> 25) & 0x1E) == 0x1E) ++walls;  // the cop grid's impassable class
      EXPECT_EQ(word & 2, 0);                       // no parking bays in the demo
    }
  EXPECT_EQ(water, 1);
  EXPECT_EQ(bumpy, 1);
  EXPECT_EQ(ramps, 4);
  EXPECT_GT(walls, 100);  // the buildings' cells
}

TEST(DemoCityGame, AGameStartAndEndInTheCityLeaveNothingAllocated) {
  datakit::ConfigFields fields = datakit::HeadlessConfigFields();
  fields.cd_music = 0;
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
  std::filesystem::create_directories("Levels");
  ASSERT_TRUE(datakit::WriteLevelFile("Levels/MIAMI_01.LEV", datakit::DemoCityLevel()));
  ASSERT_TRUE(datakit::WriteFrustumFile("FRUSTRUM.DAT"));
  ResetMemoryLog();
  Screen3DWidth = 640;
  Screen3DHeight = 480;
  MissionNumber = 1;
  CityIndex = 0;
  ASSERT_EQ(StartGame(), 1);
  EXPECT_GT(RegionCount, 0);
  EXPECT_NE(RoadCellBlob, nullptr);
  EXPECT_NE(ViewCellSpans, nullptr);
  EXPECT_EQ(MirrorSpansReady, 1);
  EXPECT_EQ(SkyModelsReady, 1);
  EndGame();
  int live = 0;
  for (const MemoryLogEntry& e : MemoryLog) live += e.block != nullptr;
  EXPECT_EQ(live, 0);
  for (const uint8_t* entry : GroundSurfaceTable) ASSERT_EQ(entry, nullptr);
}

}  // namespace
