// What the map and road-map tests share: a kit city loaded as a game start
// loads it (the region buffer and the road-map slots taken first), in the play
// rounding mode, with the focus on the player's car.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>

#include "camera/camera.h"
#include "camera/flyby.h"
#include "camera/replays.h"
#include "car/cars.h"
#include "core/fastmaths.h"
#include "datakit/level.h"
#include "level_fixture.h"
#include "world/map.h"
#include "world/roadmap.h"

namespace world_test {

class CityTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    SetFpuTruncateMode();
    AllocRegionBuffer();
    AllocRoadMaps();
    FlyByActive = 0;
    ChasePlayback = 0;
    CameraPosition = {0, 0, 0, 0};
    PlaceFocus(0, 0);
  }
  void TearDown() override {
    FreeRoadMaps();
    FreeRegionBuffer();
    RestoreFpuMode();
    std::fesetround(FE_TONEAREST);
    LevelTest::TearDown();
    EXPECT_EQ(LiveBlocks(), 0);
  }
  static void PlaceFocus(int32_t x, int32_t z) {
    Cars[0].worldPos[0] = x;
    Cars[0].worldPos[1] = 0;
    Cars[0].worldPos[2] = z;
  }
  // Loads the level and unpacks the regions around the focus.
  static bool LoadCity(const datakit::LevelDescription& level) {
    WriteLevel(level);
    if (LoadLevel() != 1) return false;
    ResetMapRegions();
    return true;
  }
  static int Resident(int32_t region) {
    int n = 0;
    for (int32_t r : RegionSlots) n += r == region ? 1 : 0;
    return n;
  }
};

// A map of `across` x `down` cells in regions of `size`, without objects.
inline datakit::KitMapHeader MapHeader(int32_t across, int32_t down, int32_t size) {
  datakit::KitMapHeader h;
  h.across = across;
  h.down = down;
  h.region_size = size;
  return h;
}

inline datakit::LevelDescription CityLevel(const datakit::KitMapHeader& header,
                                           const std::vector<datakit::KitPlacement>& placements = {}) {
  datakit::LevelDescription level;
  level.textures = false;
  level.map = datakit::BuildMap(header, placements);
  return level;
}

}  // namespace world_test
