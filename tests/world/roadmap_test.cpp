// The road map: road cells at the map's edges, the road regions' rows against
// the map's, residency, the surface words, the ground-surface records and the
// broken road lumps.
#include <gtest/gtest.h>

#include <cstring>

#include "city_fixture.h"

namespace {

using namespace world_test;

class RoadMap : public CityTest {};

// 4 x 4 map cells in 2 x 2 regions: 8 x 8 road cells, 4 a region side, all
// four regions always resident. Each road cell's id is row x 8 + column.
datakit::LevelDescription NumberedRoads() {
  datakit::LevelDescription level = CityLevel(MapHeader(4, 4, 2));
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(4, 4, 2, 0);
  for (int32_t row = 0; row < 8; ++row)
    for (int32_t column = 0; column < 8; ++column) {
      roads.ids[static_cast<size_t>(row * 8 + column)] = static_cast<uint16_t>(row * 8 + column);
      roads.words[static_cast<size_t>(row * 8 + column)] = datakit::SurfaceWord(-4 * (row * 8 + column), 3, 1024);
    }
  level.roads = roads;
  return level;
}

TEST_F(RoadMap, RoadCellsTruncateTowardZeroAtTheMapsEdges) {
  ASSERT_TRUE(LoadCity(NumberedRoads()));
  ASSERT_EQ(RoadHalfWidth, 6000);
  ASSERT_EQ(RoadHalfDepth, 6000);
  for (int r = 0; r < 4; ++r) ASSERT_EQ(Resident(r), 1);
  struct Case {
    int32_t x, z;
    int32_t column, row;  // -1: off the map
  };
  // column = (x + 6000 + 750) / 1500, row = (6000 - z + 750) / 1500.
  const Case cases[] = {
      {-6750, 6750, 0, 0},    // both sums 0
      {-8249, 8249, 0, 0},    // -1499 still truncates to 0
      {-8250, 0, -1, 4},      // -1500: off the low-x edge
      {0, 8250, 4, -1},       // off the high-z edge
      {-5251, 5251, 0, 0},    // 1499
      {-5250, 5250, 1, 1},    // 1500
      {5249, -5249, 7, 7},    // the last cells
      {5250, 0, -1, 4},       // 12000: one past the last column
      {0, -5250, 4, -1},
      {0, 0, 4, 4},
      {-751, 751, 3, 3},      // 5999: just short of the centre cells
      {-750, 750, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z);
    const bool on = c.column >= 0 && c.row >= 0;
    EXPECT_EQ(GetRoadIdAt(c.x, c.z), on ? c.row * 8 + c.column : ROAD_ID_NONE);
    EXPECT_EQ(GetRoadSurfaceWordAt(c.x, c.z), on ? datakit::SurfaceWord(-4 * (c.row * 8 + c.column), 3, 1024) : 0);
  }
  // Far outside, the sums must not wrap round onto the map.
  EXPECT_EQ(GetRoadIdAt(INT32_MAX, INT32_MIN), ROAD_ID_NONE);
  EXPECT_EQ(GetRoadIdAt(INT32_MIN, INT32_MAX), ROAD_ID_NONE);
}

TEST_F(RoadMap, RoadRegionRowsRunAgainstTheMapsRegionRows) {
  // One region across, two down: the road map's top half (high z, road rows
  // 0..41) is road region 0, which belongs to map region 1.
  datakit::LevelDescription level = CityLevel(MapHeader(21, 42, 21));
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(21, 42, 21, 0);
  for (size_t i = 0; i < roads.ids.size(); ++i) roads.ids[i] = i < roads.ids.size() / 2 ? 100 : 200;
  roads.regions_without_words = {0};
  level.roads = roads;
  ASSERT_TRUE(LoadCity(level));
  ASSERT_EQ(Resident(0), 1);
  ASSERT_EQ(Resident(1), 1);
  EXPECT_EQ(GetRoadIdAt(0, 20000), 100);
  EXPECT_EQ(GetRoadIdAt(0, -20000), 200);
  // Road region 0 has no surface map: every cell reads -1 (index 1023, height -1, direction 3072).
  EXPECT_EQ(GetRoadSurfaceWordAt(0, 20000), -1);
  EXPECT_EQ(GetRoadSurfaceWordAt(0, -20000), 0);
  ASSERT_EQ(GetGroundSurfaceAt(0, 20000), 1);
  EXPECT_EQ(SurfaceIndex, 1023);
  EXPECT_EQ(SurfaceHeight, -1);
  EXPECT_EQ(SurfaceDirection, 3072);
}

TEST_F(RoadMap, AQueryInARegionNotUnpackedFindsNoRoad) {
  // Three regions of 21 cells across: regions 0 and 2 share slot 0.
  datakit::LevelDescription level = CityLevel(MapHeader(63, 21, 21));
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(63, 21, 21, datakit::SurfaceWord(8, 1, 0));
  for (int32_t row = 0; row < roads.down; ++row)
    for (int32_t column = 0; column < roads.across; ++column)
      roads.ids[static_cast<size_t>(row * roads.across + column)] = static_cast<uint16_t>(column / 42);
  level.roads = roads;
  const int32_t west = -80000, middle = 0, east = 80000;
  PlaceFocus(west + 3500, 0);  // region 0, inner cell 5: its east neighbour comes too
  ASSERT_TRUE(LoadCity(level));
  ASSERT_EQ(RegionSlots[0], 0);
  ASSERT_EQ(RegionSlots[1], 1);
  EXPECT_EQ(GetRoadIdAt(west, 0), 0);
  EXPECT_EQ(GetRoadIdAt(middle, 0), 1);
  // Region 2's slot holds region 0: its cells answer none, not region 0's.
  EXPECT_EQ(GetRoadIdAt(east, 0), ROAD_ID_NONE);
  EXPECT_EQ(GetRoadSurfaceWordAt(east, 0), 0);
  EXPECT_EQ(GetGroundSurfaceAt(east, 0), 0);
  // The focus in region 1's last column brings region 2 into slot 0.
  PlaceFocus(31000, 0);
  UpdateMapCells(0);
  ASSERT_EQ(FocusCellRecord.innerX, 20);
  EXPECT_EQ(RegionSlots[0], 2);
  EXPECT_EQ(GetRoadIdAt(east, 0), 2);
  EXPECT_EQ(GetRoadIdAt(west, 0), ROAD_ID_NONE);
}

TEST_F(RoadMap, SurfaceWordsDecodeIntoIndexHeightAndDirection) {
  datakit::LevelDescription level = CityLevel(MapHeader(4, 4, 2));
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(4, 4, 2, 0);
  struct Case {
    int32_t word;
    int16_t index, height;
    int32_t direction;
  };
  const Case cases[] = {
      {datakit::SurfaceWord(-4, 5, 2048), 5, -4, 2048},
      {datakit::SurfaceWord(400, 1023, 0, datakit::kSurfaceCopRoad | datakit::kSurfaceImpassable), 1023, 401, 0},
      {datakit::SurfaceWord(-32768, 0, 3072, datakit::kSurfaceParkingBay), 0, -32766, 3072},
      {static_cast<int32_t>(0x40000000u), 0, 0, 1024},  // direction bits alone
  };
  for (size_t i = 0; i < std::size(cases); ++i) roads.words[i] = cases[i].word;  // road row 0
  level.roads = roads;
  ASSERT_TRUE(LoadCity(level));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const int32_t x = datakit::RoadCellCentreX(roads, static_cast<int32_t>(i)), z = datakit::RoadCellCentreZ(roads, 0);
    ASSERT_EQ(GetGroundSurfaceAt(x, z), 1);
    EXPECT_EQ(SurfaceIndex, cases[i].index);
    EXPECT_EQ(SurfaceHeight, cases[i].height);
    EXPECT_EQ(SurfaceDirection, cases[i].direction);
  }
  // A word of 0 and a point off the map: no surface, and the height is cleared first.
  SurfaceHeight = 77;
  EXPECT_EQ(GetGroundSurfaceAt(datakit::RoadCellCentreX(roads, 5), datakit::RoadCellCentreZ(roads, 0)), 0);
  EXPECT_EQ(SurfaceHeight, 0);
  SurfaceHeight = 77;
  EXPECT_EQ(GetGroundSurfaceAt(100000, 0), 0);
  EXPECT_EQ(SurfaceHeight, 0);
}

TEST_F(RoadMap, GroundSurfacesAreIndexedByIdAndForgottenWithTheirBlob) {
  datakit::LevelDescription level = CityLevel(MapHeader(4, 4, 2));
  level.roads = datakit::EmptyRoadMap(4, 4, 2, 0);
  datakit::KitGroundSurface two = datakit::RampSurface(7, 60.0f);
  two.polygons.push_back(datakit::CellQuad(0.0f, 0.0f, 5.0f));
  level.ground_surfaces = {datakit::RampSurface(0x3FFF, 30.0f), two, {12, {}}};
  ASSERT_TRUE(LoadCity(level));
  ASSERT_NE(GroundSurfaceTable[7], nullptr);
  const uint8_t* record = GroundSurfaceTable[7];
  EXPECT_EQ(record[0] | record[1] << 8, 7);
  EXPECT_EQ(record[6] | record[7] << 8, 2);
  float d = 0;
  std::memcpy(&d, record + GROUND_SURFACE_HEADER_SIZE + GROUND_POLYGON_SIZE + 44, 4);
  EXPECT_EQ(d, 5.0f);
  EXPECT_EQ(GroundSurfaceTable[0x3FFF], GroundSurfaceBlob + 4);
  ASSERT_NE(GroundSurfaceTable[12], nullptr);
  EXPECT_EQ(GroundSurfaceTable[12], record + 8 + 2 * GROUND_POLYGON_SIZE);
  EXPECT_EQ(GroundSurfaceTable[8], nullptr);
  // The next level has no lump 10: nothing may point into the freed blob.
  FreeLevelLumpBlocks();
  for (const uint8_t* entry : GroundSurfaceTable) ASSERT_EQ(entry, nullptr);
  ASSERT_TRUE(LoadCity(NumberedRoads()));
  for (const uint8_t* entry : GroundSurfaceTable) ASSERT_EQ(entry, nullptr);
}

TEST_F(RoadMap, ARoadMapWithoutMemoryForItsSlotsAnswersNone) {
  FreeRoadMaps();
  ASSERT_TRUE(LoadCity(NumberedRoads()));
  EXPECT_EQ(GetRoadIdAt(0, 0), ROAD_ID_NONE);
  EXPECT_EQ(GetGroundSurfaceAt(0, 0), 0);
}

// --- broken road lumps ---------------------------------------------------------------

void PutI32(std::vector<uint8_t>& body, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) body.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

struct BrokenRoads {
  const char* what;
  int32_t lump;
  void (*edit)(std::vector<uint8_t>& body);
};

TEST_F(RoadMap, BrokenRoadLumpsGiveTheLevelDataBoxAndNoLoad) {
  // Lumps 7 and 11: +0 across, +4 down, +8 the blob: +16 the four region offsets.
  const BrokenRoads cases[] = {
      {"ids across not twice the map's", 7, [](std::vector<uint8_t>& b) { PutI32(b, 0, 10); }},
      {"words down not twice the map's", 11, [](std::vector<uint8_t>& b) { PutI32(b, 4, 4); }},
      {"offset table too short", 7, [](std::vector<uint8_t>& b) { b.resize(8 + 8 + 12); }},
      {"an offset past the blob", 11, [](std::vector<uint8_t>& b) { PutI32(b, 16 + 8, static_cast<int32_t>(b.size())); }},
      {"a negative offset", 7, [](std::vector<uint8_t>& b) { PutI32(b, 16 + 4, -8); }},
      {"runs that stop short", 7,
       [](std::vector<uint8_t>& b) {  // region 3's last run: one cell fewer
         b.resize(b.size() - 4);
       }},
      {"a run past the region", 11,
       [](std::vector<uint8_t>& b) {  // region 3's one run: 17 cells of 16
         PutI32(b, b.size() - 8, 17);
       }},
      {"a negative run", 11, [](std::vector<uint8_t>& b) { PutI32(b, b.size() - 8, -1); }},
      {"a ground surface id of 0x4000", 10, [](std::vector<uint8_t>& b) { b[4] = 0x00, b[5] = 0x40; }},
      {"ground polygons past the body", 10, [](std::vector<uint8_t>& b) { b[10] = 2; }},
      {"more ground records than the body holds", 10, [](std::vector<uint8_t>& b) { PutI32(b, 0, 2); }},
      {"a negative ground record count", 10, [](std::vector<uint8_t>& b) { PutI32(b, 0, -1); }},
  };
  datakit::LevelDescription level = CityLevel(MapHeader(4, 4, 2));
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(4, 4, 2, datakit::SurfaceWord(0, 1, 0));
  roads.ids.back() = 5;  // region 3 ends with a run of one cell
  level.roads = roads;
  level.ground_surfaces = {datakit::RampSurface(1, 10.0f)};
  const std::vector<datakit::KitLump> good = datakit::LevelLumps(level);
  for (const BrokenRoads& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<datakit::KitLump> lumps = good;
    bool edited = false;
    for (datakit::KitLump& lump : lumps)
      if (lump.type == c.lump) {
        c.edit(lump.body);
        edited = true;
      }
    ASSERT_TRUE(edited);
    Boxes().clear();
    WriteLevel(datakit::LevelFileBytes(lumps));
    EXPECT_EQ(LoadLevel(), 0);
    EXPECT_EQ(DamageBoxes(), 1);
    EXPECT_EQ(RoadCellBlob, nullptr);
    EXPECT_EQ(RoadSurfaceBlob, nullptr);
    EXPECT_EQ(GroundSurfaceBlob, nullptr);
  }
  // The good level loads.
  WriteLevel(datakit::LevelFileBytes(good));
  EXPECT_EQ(LoadLevel(), 1);
}

TEST_F(RoadMap, ARoadMapBeforeAnyMapHeaderIsBroken) {
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(4, 4, 2, 0);
  WriteLevel(datakit::LevelFileBytes({{datakit::kLumpRoadCells, datakit::RoadCellLumpBody(roads)}}));
  EXPECT_EQ(LoadLevel(), 0);
  EXPECT_EQ(DamageBoxes(), 1);
}

}  // namespace
