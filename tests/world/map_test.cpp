// The map grid: cells and regions of world points, unpacking a region into a
// slot, the neighbours the focus brings in, the level's light, visibility and
// the broken map lumps.
#include <gtest/gtest.h>

#include <cstring>

#include "city_fixture.h"
#include "engine/lights.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "world/daynight.h"
#include "world/models.h"
#include "world/weather.h"

namespace {

using namespace world_test;

// The time-of-day and weather flags are plain globals that outlive a test. Clearing them here
// keeps a case that ends in night or rain from changing the light or the render classes of the
// next level loaded.
class MapGrid : public CityTest {
 protected:
  void TearDown() override {
    NightActive = DawnActive = DuskActive = RainActive = 0;
    NightBrightness = 0;
    CityTest::TearDown();
  }
};

// The map's origin is its middle, so a point is shifted by half the map before it is divided into
// cells. For x = 1 that is (1 + 60000) / 3000 = 20.0003, cell 20. With regions of 20 cells this is
// inner cell 0 of region column 1, and the same z makes it region 1 * 2 + 1 = 3.
TEST_F(MapGrid, WorldPointsFallInCellsRegionsAndSlotsByTruncation) {
  // 40 x 40 cells in 2 x 2 regions of 20: the map spans -60000..60000. The
  // float 1/3000 lies a little below a third of a thousandth, so in the play
  // rounding mode a sum that is a whole number of cells lands one cell nearer
  // zero: the game's cells have always split there.
  ASSERT_TRUE(LoadCity(CityLevel(MapHeader(40, 40, 20))));
  struct Case {
    float x, z;
    int32_t cellX, cellZ, region, innerX, innerZ, slot;
  };
  // The case (2999, -3001) traced: x gives 62999 / 3000, cell 20, and z gives 56999 / 3000, cell
  // 18. That is column 1, row 0, so region 1 with inner cell (0, 18).
  const Case cases[] = {
      {1, 1, 20, 20, 3, 0, 0, 3},
      {0, 1, 19, 20, 2, 19, 0, 2},         // 60000 exactly: the cell below
      {-1, -1, 19, 19, 0, 19, 19, 0},
      {-60000, 59999, 0, 39, 2, 0, 19, 2},
      {-60001, 1, 0, 20, 2, 0, 0, 2},      // -1 / 3000 truncates to cell 0
      {-63000, 1, 0, 20, 2, 0, 0, 2},      // and so does -3000 exactly
      {-63001, 1, -1, 20, -1, 0, 0, 0},    // off the map
      {60000, 1, 39, 20, 3, 19, 0, 3},
      {60001, 1, 40, 20, -1, 0, 0, 0},
      {2999, -3001, 20, 18, 1, 0, 18, 1},
      {3001, -2999, 21, 19, 1, 1, 19, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z);
    const MapCellRecord r = GetMapCellRecord(c.x, c.z);
    EXPECT_EQ(r.cellX, c.cellX);
    EXPECT_EQ(r.cellZ, c.cellZ);
    EXPECT_EQ(r.region, c.region);
    // Off the map only the cell and the region of -1 are promised. The zeros in those rows are
    // fillers and must not be compared.
    if (c.region < 0) continue;
    EXPECT_EQ(r.innerX, c.innerX);
    EXPECT_EQ(r.innerZ, c.innerZ);
    EXPECT_EQ(r.slot, c.slot);
    EXPECT_EQ(GetResidentCellSlot(r.cellX, r.cellZ), c.slot);  // all four are resident
  }
  // A cell one step outside the grid on either side has no slot. On 40 cells the last valid row is
  // 39.
  EXPECT_EQ(GetResidentCellSlot(-1, 0), -1);
  EXPECT_EQ(GetResidentCellSlot(0, 40), -1);
}

// The objects of a region: statics 0 and 1, and region 3 (slot 3 after the
// reset) holding three objects linked from two cells.
datakit::LevelDescription HandMadeRegions(std::vector<uint8_t> cellMap) {
  // A 4 x 4 map in four regions of 2 x 2 cells. The caller passes only region 3's cell map, so the
  // same links and objects can be loaded through different encodings of the cells' first links.
  datakit::LevelDescription level;
  level.textures = false;
  datakit::KitMap map;
  map.header = MapHeader(4, 4, 2);
  // A static is its model, x, y, z and heading. Links number the statics first, so with two of
  // them object 2 in a link means the region's own object 0.
  map.statics = {{7, 10, -20, 30, 1024}, {8, 0, 0, 0, 5}};
  map.regions.resize(4);
  datakit::KitRegionBlock& r3 = map.regions[3];
  // Cell 1: links 0 -> 2 (static 1, region object 2); cell 3: link 1 (region object 0) -> link 3 (static 0).
  r3.links = {{1, 2}, {2, 3}, {4, datakit::kNoLink}, {0, datakit::kNoLink}};
  // A region object is its model, the hidden flag, x, y, z and heading. The second one is hidden,
  // to show that unpacking does not skip it and shift the numbers of those after it.
  r3.objects = {{11, false, 100, -5, 200, -1024}, {12, true, 0, 0, 0, 0}, {13, false, 1, 2, 3, 2048}};
  r3.cell_map = std::move(cellMap);
  level.map = map;
  return level;
}

// The same four cells go through three encodings and must unpack to identical tables. Slot 1 is
// filled with region 3 too, because in slot 3 alone a mix-up of region number and slot number
// would go unnoticed.
TEST_F(MapGrid, UnpackingRenumbersLinksAndObjectsIntoTheSlotsRanges) {
  // One entry per cell in row order: cells 0 and 2 are empty, cell 1 starts at link 0 and cell 3
  // at link 1.
  const std::vector<uint16_t> first = {datakit::kNoLink, 0, datakit::kNoLink, 1};
  const std::vector<uint8_t> kinds[] = {datakit::FullCellMap(first), datakit::GroupedCellMap(first),
                                        // kind 2 by hand: mask 0101 then 12 clear bits, values 0 and 1
                                        {2, 0x00, 0x50, 0, 0, 1, 0}};
  for (const std::vector<uint8_t>& kind : kinds) {
    // The trace number is the kind times ten plus the length, so the seven bytes written by hand
    // show as 27.
    SCOPED_TRACE(static_cast<int>(kind[0]) * 10 + static_cast<int>(kind.size()));
    ASSERT_TRUE(LoadCity(HandMadeRegions(kind)));
    ASSERT_EQ(MapObjectCount, 2);
    EXPECT_EQ(MapObjects[0].model, 7);
    EXPECT_EQ(MapObjects[0].heading, 1024);
    EXPECT_EQ(MapObjects[0].w, 1.0f);
    EXPECT_EQ(MapObjects[0].z, 30.0f);
    // Unpack region 3 into slot 1 as well: its numbers move by that slot's ranges.
    for (const int32_t slot : {3, 1}) {
      SCOPED_TRACE(slot);
      UnpackRegion(3, slot);
      EXPECT_EQ(RegionSlots[slot], 3);
      // Every slot has one entry per cell of a region, here 2 x 2 = 4, so slot 1 starts at entry
      // 4.
      const int32_t* cells = CellFirstLinks + slot * 4;
      // Link and object ranges have a fixed size per slot, whatever a region really uses. A region
      // can therefore be renumbered by adding slot times the maximum.
      const int32_t links = slot * REGION_MAX_LINKS, objects = slot * REGION_MAX_OBJECTS;
      EXPECT_EQ(cells[0], -1);
      EXPECT_EQ(cells[1], links + 0);
      EXPECT_EQ(cells[2], -1);
      EXPECT_EQ(cells[3], links + 1);
      const CellObjectLink* l = CellLinks + links;
      // Link 0 points at static 1. Statics are shared by the whole map and sit before the slot
      // ranges, so their numbers are not moved, while the next link is.
      EXPECT_EQ(l[0].object, 1);
      EXPECT_EQ(l[0].next, links + 2);
      // The 2 is the number of statics: region objects start after them, then come the ranges of
      // the lower slots.
      EXPECT_EQ(l[1].object, 2 + objects);  // region object 0
      EXPECT_EQ(l[1].next, links + 3);
      EXPECT_EQ(l[2].object, 4 + objects);  // region object 2
      EXPECT_EQ(l[2].next, -1);
      EXPECT_EQ(l[3].object, 0);
      EXPECT_EQ(l[3].next, -1);
      const MapObject* o = MapObjects + 2 + objects;
      EXPECT_EQ(o[0].model, 11);
      EXPECT_EQ(o[0].heading, -1024);
      EXPECT_EQ(o[0].x, 100.0f);
      EXPECT_EQ(o[0].hidden, 0);
      EXPECT_EQ(o[1].model, 12);
      EXPECT_NE(o[1].hidden, 0);  // hidden, but kept in the slot
      EXPECT_NE(o[2].frameStamp, FrameCount3D);  // drawn in the next frame
    }
    FreeLevelLumpBlocks();
  }
}

// Being close to an edge loads the region beyond it, and being close to two edges loads the
// diagonal one as well. From region 4 in the middle, inner cell (5, 5) brings in 3 on the low x
// side, 1 on the low z side and 0 across the corner.
TEST_F(MapGrid, TheFocusBringsInTheRegionsWithinTwentyCellsOfItsEdges) {
  // 3 x 3 regions of 41 cells: a cell is interior at inner 20 and 21.
  const datakit::LevelDescription level = CityLevel(MapHeader(123, 123, 41));
  struct Case {
    const char* what;
    int32_t region, innerX, innerZ;
    std::vector<int32_t> resident;  // after the reset, besides the focus region
  };
  const Case cases[] = {
      {"interior", 4, 20, 21, {}},
      {"near the low corner", 4, 5, 5, {3, 1, 0}},
      {"near the high corner", 4, 30, 35, {5, 7, 8}},
      {"near the high x edge only", 4, 25, 20, {5}},
      {"map corner: nothing beyond the map", 0, 5, 5, {}},
      {"map corner, inner side", 0, 35, 35, {1, 3, 4}},
      {"far corner", 8, 35, 35, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Region 4 is column 1, row 1, so inner cell 5 there is map cell 41 + 5 = 46.
    const int32_t cx = (c.region % 3) * 41 + c.innerX, cz = (c.region / 3) * 41 + c.innerZ;
    // Half of 123 cells is taken as 61 whole cells, and 1500 puts the point in the middle of its
    // cell, away from the rounding at cell borders. For cell 46 the coordinate is 138000 - 183000
    // + 1500 = -43500.
    PlaceFocus(cx * 3000 - 61 * 3000 + 1500, cz * 3000 - 61 * 3000 + 1500);
    ASSERT_TRUE(LoadCity(level));
    ASSERT_EQ(FocusRegion, c.region);
    int resident = 0;
    // A free slot holds a negative number. Counting the taken ones catches a region that was
    // loaded without need, which the checks by name below would miss.
    for (int32_t r : RegionSlots) resident += r >= 0 ? 1 : 0;
    EXPECT_EQ(resident, 1 + static_cast<int>(c.resident.size()));
    EXPECT_EQ(Resident(c.region), 1);
    for (int32_t r : c.resident) {
      EXPECT_EQ(Resident(r), 1) << r;
      // The slot comes from the parity of the region's column and row: bit 0 for an odd column,
      // bit 1 for an odd row. Region 5 is column 2, row 1, hence slot 2. Neighbouring columns or
      // rows differ in parity, so the up to four regions around the focus never compete for a
      // slot.
      EXPECT_EQ(RegionSlots[(r % 3 & 1) | ((r / 3 & 1) << 1)], r);
    }
    FreeLevelLumpBlocks();
  }
}

// Car 65 stands at x = 100000, cell column (100000 + 183000) / 3000 = 94, so region column 2 in
// the middle row: region 5. The camera is in cell (27, 94), column 0 and row 2: region 6.
TEST_F(MapGrid, TheFocusIsTheChaseLeaderInPlaybackAndTheCameraInAFlyBy) {
  ASSERT_TRUE(LoadCity(CityLevel(MapHeader(123, 123, 41))));
  Cars[65].worldPos[0] = 100000;
  Cars[65].worldPos[2] = 0;
  CameraPosition = {-100000, 0, 100000, 0};
  struct Case {
    int32_t chase, flyBy, motel, region;
  };
  // With both flags set the fly-by wins over the chase, and motel mode uses the camera as well.
  // With none set the focus is in the middle region, 4.
  const Case cases[] = {{0, 0, 0, 4}, {1, 0, 0, 5}, {1, 1, 0, 6}, {0, 0, 1, 6}};
  for (const Case& c : cases) {
    ChasePlayback = c.chase;
    FlyByActive = c.flyBy;
    MotelMode = c.motel;
    UpdateMapCells(0);
    EXPECT_EQ(FocusRegion, c.region);
    // The camera's own cell is recorded whichever point the focus follows, so it stays the same
    // through all the cases.
    EXPECT_EQ(CameraCellRecord.region, 6);
    EXPECT_EQ(CameraCell[0], 27);
    EXPECT_EQ(CameraCell[1], 94);
  }
  // These modes are globals too and are cleared here for the tests that follow.
  ChasePlayback = FlyByActive = MotelMode = 0;
}

// The order of the choice is dawn, dusk, night, then rain. The dawn row also sets dusk and rain
// and still gets the dawn light, and the dusk row also sets night and rain but keeps the full
// daylight.
TEST_F(MapGrid, TheLevelsLightIsChosenByTheTimeOfDayAndTheWeather) {
  datakit::LevelDescription level = CityLevel(MapHeader(4, 4, 2));
  level.map->header.ambient = 0.6f;
  // The length of (0, 3, 4) is 5, which gives the unit vector that the scales below apply to.
  level.map->header.light = {0.0f, 3.0f, 4.0f};  // normalised to (0, 0.6, 0.8)
  struct Case {
    const char* what;
    int32_t dawn, dusk, night, rain, brightness;
    float ambient, scale;
  };
  // Rain halves the ambient to 0.3 and scales the vector by 0.45, but only by day. At night each
  // step of brightness adds 2 / 45 to the factor 0.2, so brightness 3 gives 0.6 * 0.3333 = 0.2.
  const Case cases[] = {
      {"day", 0, 0, 0, 0, 0, 0.6f, 1.0f},
      {"rain by day", 0, 0, 0, 1, 0, 0.3f, 0.45f},
      {"night", 0, 0, 1, 1, 0, 0.6f * 0.2f, 1.0f},
      {"bright night", 0, 0, 1, 0, 3, 0.6f * (0.2f + 6.0f / 45.0f), 1.0f},
      {"dawn", 1, 1, 0, 1, 0, 0.6f * 0.2f, 1.0f},
      {"dusk", 0, 1, 1, 1, 0, 0.6f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DawnActive = c.dawn;
    DuskActive = c.dusk;
    NightActive = c.night;
    RainActive = c.rain;
    NightBrightness = c.brightness;
    // Any value but 0 will do: it shows that loading restarts the counter at dawn or dusk and
    // leaves it alone otherwise.
    DawnDuskCounter = 99;
    ASSERT_TRUE(LoadCity(level));
    EXPECT_FLOAT_EQ(AmbientLight, c.ambient);
    EXPECT_FLOAT_EQ(LightVector.y, 0.6f * c.scale);
    EXPECT_FLOAT_EQ(LightVector.z, 0.8f * c.scale);
    // The day's set keeps the header's ambient unscaled, whatever light is in force now.
    EXPECT_FLOAT_EQ(DayLightSet.ambient, 0.6f);
    EXPECT_EQ(DawnDuskCounter, c.dawn || c.dusk ? 0 : 99);
    // The axis intensities follow: +y and +z faces get the light, the others the ambient.
    EXPECT_FLOAT_EQ(AxisIntensityPosY, std::min(1.0f, c.ambient + 0.6f * c.scale));
    EXPECT_FLOAT_EQ(AxisIntensityNegY, c.ambient);
    EXPECT_FLOAT_EQ(AxisIntensityPosX, std::min(1.0f, c.ambient));
    FreeLevelLumpBlocks();
  }
}

// The sign of each component picks the one side of its axis that is lit, and only that side is
// capped at 1. In the first row y = -0.8 lights the negative side: 0.3 + 0.8 = 1.1 becomes 1.0,
// while the positive side stays at 0.3. A component of 0 counts as positive, which is why the last
// row has 1.0 on the positive y side and 1.2 on the negative.
TEST_F(MapGrid, AxisLightingGivesTheLitSideTheLightOnTopOfTheAmbient) {
  struct Case {
    FloatVector light;
    float ambient;
    float px, nx, py, ny, pz, nz;
  };
  const Case cases[] = {
      {{0.6f, -0.8f, 0.0f, 0.0f}, 0.3f, 0.9f, 0.3f, 0.3f, 1.0f, 0.3f + 0.0f, 0.3f},
      {{-0.5f, 0.5f, 0.7f, 0.0f}, 0.6f, 0.6f, 1.0f, 1.0f, 0.6f, 1.0f, 0.6f},
      {{0.0f, 0.0f, -1.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
      {{0.2f, 0.0f, 0.0f, 0.0f}, 1.2f, 1.0f, 1.2f, 1.0f, 1.2f, 1.0f, 1.2f},  // an ambient above 1 stays on the dark side
  };
  for (const Case& c : cases) {
    LightVector = c.light;
    AmbientLight = c.ambient;
    ComputeAxisLighting();
    EXPECT_FLOAT_EQ(AxisIntensityPosX, c.px);
    EXPECT_FLOAT_EQ(AxisIntensityNegX, c.nx);
    EXPECT_FLOAT_EQ(AxisIntensityPosY, c.py);
    EXPECT_FLOAT_EQ(AxisIntensityNegY, c.ny);
    EXPECT_FLOAT_EQ(AxisIntensityPosZ, c.pz);
    EXPECT_FLOAT_EQ(AxisIntensityNegZ, c.nz);
  }
}

TEST_F(MapGrid, ResetMapRegionsEnablesEveryModelAndRewindsTheLitter) {
  ASSERT_TRUE(LoadCity(CityLevel(MapHeader(4, 4, 2))));
  // The values are spoiled after the load, so the checks see the work of this one call and not
  // what loading left behind.
  ModelEnabled[5] = 0;
  LitterSpotCursor = 9;
  LitterCounterLevel = 3;
  ResetMapRegions();
  EXPECT_EQ(ModelEnabled[5], 1);
  EXPECT_EQ(LitterSpotCursor, 0);
  EXPECT_EQ(LitterCounterLevel, 0);
}

// --- visibility ---------------------------------------------------------------------

// 2 x 2 cells in one region: cell 0 sees all, cell 1 the window `window`,
// cells 2 and 3 the raw streams given.
datakit::LevelDescription VisibleLevel(const std::vector<uint8_t>& window, const std::vector<uint8_t>& raw2,
                                       const std::vector<uint8_t>& raw3) {
  // One region of four cells keeps the offset tables small enough to patch by hand. An empty
  // window in the kit's list stands for a cell without a stream, which sees everything.
  datakit::LevelDescription level = CityLevel(MapHeader(2, 2, 2));
  std::vector<uint8_t> body = datakit::VisibilityLumpBody({{{}, window, {}, {}}});
  // Append the raw streams and point cells 2 and 3 at them.
  const uint32_t table = 20;
  for (int c = 2; c < 4; ++c) {
    const std::vector<uint8_t>& raw = c == 2 ? raw2 : raw3;
    // The offset is taken before the bytes are appended, so it names the first byte of the stream
    // about to be added.
    const uint32_t at = static_cast<uint32_t>(body.size()) - table;
    for (int i = 0; i < 4; ++i) body[table + 4 * c + static_cast<size_t>(i)] = static_cast<uint8_t>(at >> (8 * i));
    body.insert(body.end(), raw.begin(), raw.end());
  }
  level.extra_lumps.push_back({datakit::kLumpVisibility, body});
  return level;
}

// A stream alternates a count of visible runs with a count of literal bytes, each unit standing
// for 8 cells. The window has 31 x 31 = 961 cells, and decoding stops after one spare cell, at
// 962.
TEST_F(MapGrid, VisibilityStreamsDecodeRunsAndLiteralsUpToTheWindowsEnd) {
  std::vector<uint8_t> window(961, 0);
  // The mix of a solid band, a full last row and scattered cells makes the encoder use both runs
  // and literals.
  for (int i = 0; i < 961; ++i) window[static_cast<size_t>(i)] = (i % 31 < 10 || i / 31 == 30 || i % 7 == 0) ? 1 : 0;
  // Cell 2: one run of all, clipped at 962 (255 x 8 cells would run far past it).
  // Cell 3: literals only: 0x0F then 0xF0 for 16 cells, then a run of 0, 118 literal 0xAA and one 0x01.
  std::vector<uint8_t> literals = {0, 2, 0x0F, 0xF0, 0, 118};
  for (int i = 0; i < 118; ++i) literals.push_back(0xAA);
  literals.push_back(0);
  literals.push_back(1);
  literals.push_back(0x01);
  ASSERT_TRUE(LoadCity(VisibleLevel(window, {255}, literals)));
  ASSERT_NE(VisibilityData, nullptr);

  // The 8 bytes behind the mask are a guard. They are filled with 7, which decoding never writes,
  // so a cell left untouched and a write past the end both show up.
  uint8_t mask[VIEW_MASK_SIZE + 8];
  std::memset(mask, 7, sizeof mask);
  DecodeCellVisibility(0, 0, mask);  // offset 0: all visible
  for (int i = 0; i < 961; ++i) ASSERT_EQ(mask[i], 1) << i;

  std::memset(mask, 7, sizeof mask);
  DecodeCellVisibility(0, 1, mask);
  for (int i = 0; i < 961; ++i) ASSERT_EQ(mask[i], window[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(mask[VIEW_MASK_SIZE], 7);  // nothing past the mask

  std::memset(mask, 7, sizeof mask);
  DecodeCellVisibility(0, 2, mask);
  for (int i = 0; i < VIEW_MASK_SIZE; ++i) ASSERT_EQ(mask[i], 1) << i;
  for (int i = VIEW_MASK_SIZE; i < VIEW_MASK_SIZE + 8; ++i) ASSERT_EQ(mask[i], 7) << i;

  std::memset(mask, 7, sizeof mask);
  DecodeCellVisibility(0, 3, mask);
  // Bits are read from the lowest up: 0x0F makes cells 0 to 3 visible and 0xF0 cells 12 to 15. In
  // the same way 0xAA makes the odd cells visible.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mask[i], (i < 4 || i >= 12) ? 1 : 0) << i;
  for (int i = 16; i < 16 + 118 * 8; ++i) ASSERT_EQ(mask[i], (i & 1) ? 1 : 0) << i;
  // Cell 960 is bit 0 of the final byte, since 16 + 118 * 8 = 960. Only two of that byte's eight
  // bits fall inside the mask.
  EXPECT_EQ(mask[960], 1);
  EXPECT_EQ(mask[961], 0);  // the spare cell: bit 1 of the last byte
  EXPECT_EQ(mask[VIEW_MASK_SIZE], 7);

  // The queries: a point's cell and the window mask it reads.
  uint8_t around[VIEW_MASK_SIZE];
  int32_t cx = -5, cz = -5;
  // Half of this map is one cell, so x = 1000 gives 4000 / 3000, cell 1, and z = -1000 gives 2000
  // / 3000, cell 0. The outputs start at -5 to prove that both are written.
  GetCellVisibilityAt({1000, 0, -1000, 0}, around, &cx, &cz);  // cell (1, 0): cell-in-region 1
  EXPECT_EQ(cx, 1);
  EXPECT_EQ(cz, 0);
  EXPECT_EQ(std::memcmp(around, window.data(), 961), 0);
  // Window cell (dx, dz) = (-1, 0) of the centre (1, 0): index 15 x 31 + 14.
  std::memset(around, 0, sizeof around);
  around[15 * 31 + 14] = 1;
  // The point's x of -10 falls in cell 0, one left of the centre, and reads the entry set above.
  // At x = 10 it is in the centre cell itself, whose entry is 0.
  EXPECT_EQ(IsPointInViewCells({-10, 0, -10, 0}, around, 1, 0), 1);
  EXPECT_EQ(IsPointInViewCells({10, 0, -10, 0}, around, 1, 0), 0);
  // The window reaches 15 cells to each side. A distance of 16 must be refused before indexing, or
  // it would read an entry of another row.
  EXPECT_EQ(IsPointInViewCells({-10, 0, -10, 0}, around, 17, 0), 0);  // 16 cells away: outside the window
  // Here the cell is given as an index into the whole map, row times width plus column, so 0 is
  // cell (0, 0).
  EXPECT_EQ(IsCellInViewCells(0, around, 1, 0), 1);
  EXPECT_EQ(WorldToCellIndex({1000, 0, 1000, 0}), 3);
}

TEST_F(MapGrid, WithoutVisibilityEveryCellSeesItsWholeWindow) {
  ASSERT_TRUE(LoadCity(CityLevel(MapHeader(2, 2, 2))));
  EXPECT_EQ(VisibilityData, nullptr);
  // The mask starts at zero, so every 1 found below was written by the decoder.
  uint8_t mask[VIEW_MASK_SIZE] = {};
  DecodeCellVisibility(0, 3, mask);
  for (int i = 0; i < 961; ++i) ASSERT_EQ(mask[i], 1) << i;
}

// This checks the kit's own encoder, which the other visibility tests lean on. The patterns are
// all visible, none visible, bands of 100 cells, and every third cell.
TEST_F(MapGrid, TheKitsStreamsNeverRunPastTheWindow) {
  for (const int pattern : {0, 1, 2, 3}) {
    std::vector<uint8_t> window(961);
    for (int i = 0; i < 961; ++i)
      window[static_cast<size_t>(i)] = pattern == 0 ? 1 : pattern == 1 ? 0 : pattern == 2 ? (i / 100) & 1 : (i * 7) % 3 == 0;
    const std::vector<uint8_t> stream = datakit::VisibilityStream(window);
    // Walk the parts: every run ends at or before cell 962.
    size_t at = 0;
    int n = 0;
    while (n < 962) {
      ASSERT_LT(at, stream.size());
      // Counts move in steps of 8, so a run can end at 960 at the latest. The last cells must then
      // come from a literal block, which takes n to 968 and ends the walk.
      n += 8 * stream[at++];
      ASSERT_LE(n, 962);
      if (n >= 962) break;
      ASSERT_LT(at, stream.size());
      const int k = stream[at++];
      at += static_cast<size_t>(k);
      n += 8 * k;
    }
    // The stream must also be used up exactly, with no bytes left after the window is full.
    EXPECT_EQ(at, stream.size()) << pattern;
  }
}

// --- broken maps ----------------------------------------------------------------------------

void SetI32(std::vector<uint8_t>& body, size_t at, int32_t v) {
  // The shift works on the unsigned value, so negative offsets come out as their two's complement
  // bytes, lowest first.
  for (int i = 0; i < 4; ++i) body.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

struct BrokenMap {
  const char* what;
  // A plain function pointer is enough because none of the edits captures anything.
  void (*edit)(datakit::KitMap& map);
};

// Each edit damages one thing in a map that loads as it stands. The load must then fail with a
// single box and leave the map's pointers null.
TEST_F(MapGrid, BrokenMapsGiveTheLevelDataBoxAndNoLoad) {
  // The counts are judged against a 4 x 4 map with four regions of four cells. In the group cases
  // the mask reads from its top bit: 0x0008 names cell 12 of a region with only 4, and 0x8000
  // names cell 0 but no value follows it.
  const BrokenMap cases[] = {
      {"a cell size of 2999", [](datakit::KitMap& m) { m.header.cell_size = 2999; }},
      {"a cell size of 0", [](datakit::KitMap& m) { m.header.cell_size = 0; }},
      {"region size 0", [](datakit::KitMap& m) { m.header.region_size = 0; }},
      {"region size 61", [](datakit::KitMap& m) { m.header.region_size = 61; }},
      {"1025 regions", [](datakit::KitMap& m) { m.header.region_count = 1025; }},
      {"a count other than across x down", [](datakit::KitMap& m) { m.header.region_count = 3; }},
      {"too many links", [](datakit::KitMap& m) { m.regions[1].links.resize(REGION_MAX_LINKS + 1); }},
      {"too many objects", [](datakit::KitMap& m) { m.regions[1].objects.resize(REGION_MAX_OBJECTS + 1); }},
      {"a link to an object past the region's",
       [](datakit::KitMap& m) { m.regions[2].links = {{static_cast<uint16_t>(m.statics.size() + 1), datakit::kNoLink}}; }},
      {"a link's next past the links", [](datakit::KitMap& m) { m.regions[2].links = {{0, 1}}; }},
      {"a first link past the links",
       [](datakit::KitMap& m) { m.regions[2].cell_map = datakit::FullCellMap({0, datakit::kNoLink, datakit::kNoLink, 5}); }},
      {"a chain that loops",
       [](datakit::KitMap& m) {
         // Every number here is in range: 0 leads to 1, 1 to 2, and 2 back to 1. Only following
         // the chain reveals that it never ends.
         m.regions[2].links = {{0, 1}, {0, 2}, {0, 1}};
         m.regions[2].cell_map = datakit::FullCellMap({datakit::kNoLink, 0, datakit::kNoLink, datakit::kNoLink});
       }},
      {"a link that points at itself",
       [](datakit::KitMap& m) {
         m.regions[2].links = {{0, 0}};
         m.regions[2].cell_map = datakit::FullCellMap({0, datakit::kNoLink, datakit::kNoLink, datakit::kNoLink});
       }},
      {"an unknown cell-map kind", [](datakit::KitMap& m) { m.regions[0].cell_map = {3}; }},
      {"an empty cell map", [](datakit::KitMap& m) { m.regions[0].cell_map = {}; }},
      {"a kind 1 map too short", [](datakit::KitMap& m) { m.regions[0].cell_map = {1, 0xFF, 0xFF}; }},
      {"a group past the region", [](datakit::KitMap& m) { m.regions[0].cell_map = {2, 0x08, 0x00}; }},
      {"a group's values past the map", [](datakit::KitMap& m) { m.regions[0].cell_map = {2, 0x00, 0x80}; }},
      {"blocks over 3 MB",
       [](datakit::KitMap& m) {
         // Each cell map is just over a quarter of the buffer, so it takes all four regions
         // together to exceed it.
         for (datakit::KitRegionBlock& r : m.regions) r.cell_map.resize(REGION_BUFFER_SIZE / 4 + 1, 0);
       }},
  };
  datakit::LevelDescription level = CityLevel(MapHeader(4, 4, 2), {{3, 0, 0, 0, 0, 100.0f}});
  for (const BrokenMap& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps the damage from adding up.
    datakit::LevelDescription broken = level;
    c.edit(*broken.map);
    Boxes().clear();
    WriteLevel(broken);
    EXPECT_EQ(LoadLevel(), 0);
    EXPECT_EQ(DamageBoxes(), 1);
    EXPECT_EQ(MapObjects, nullptr);
    EXPECT_EQ(CellLinks, nullptr);
  }
  // A body cut inside the static objects or a region block.
  for (const size_t cut : {44u + 4u, 44u + 4u + 20u + 3u}) {
    std::vector<datakit::KitLump> lumps = datakit::LevelLumps(level);
    lumps[0].body.resize(cut);
    Boxes().clear();
    WriteLevel(datakit::LevelFileBytes(lumps));
    EXPECT_EQ(LoadLevel(), 0) << cut;
    EXPECT_EQ(DamageBoxes(), 1);
  }
  // The untouched level loads after all those failures, so they came from the edits and left
  // nothing behind that blocks a load.
  ASSERT_TRUE(LoadCity(level));
}

// Unlike a broken map, broken visibility costs only itself: one box appears, the data is dropped
// and the level goes on with everything visible.
TEST_F(MapGrid, VisibilityThatDoesNotFitItsMapIsDroppedAndTheLevelLoads) {
  struct Case {
    const char* what;
    void (*edit)(std::vector<uint8_t>& body);
  };
  // Byte 16 holds the region's cell table offset and byte 20 + 4 the stream offset of cell 1. The
  // second case leaves at most 8 bytes for a table that needs four entries of 4.
  const Case cases[] = {
      {"shorter than its region table", [](std::vector<uint8_t>& b) { b.resize(16 + 2); }},
      {"a cell table past the lump", [](std::vector<uint8_t>& b) { SetI32(b, 16, static_cast<int32_t>(b.size()) - 8); }},
      {"a negative cell table", [](std::vector<uint8_t>& b) { SetI32(b, 16, -4); }},
      {"a stream past the lump", [](std::vector<uint8_t>& b) { SetI32(b, 20 + 4, static_cast<int32_t>(b.size())); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    datakit::LevelDescription level = VisibleLevel(std::vector<uint8_t>(961, 1), {255}, {255});
    c.edit(level.extra_lumps.back().body);
    Boxes().clear();
    ASSERT_TRUE(LoadCity(level));
    EXPECT_EQ(DamageBoxes(), 1);
    EXPECT_EQ(VisibilityData, nullptr);
    uint8_t mask[VIEW_MASK_SIZE] = {};
    DecodeCellVisibility(0, 1, mask);
    EXPECT_EQ(mask[500], 1);
    FreeLevelLumpBlocks();
  }
}

TEST_F(MapGrid, AStreamCutShortByTheLumpsEndLeavesTheRestVisible) {
  // Cell 2's stream: a run of 1 and a literal block that claims 5 bytes, 2 there.
  ASSERT_TRUE(LoadCity(VisibleLevel(std::vector<uint8_t>(961, 1), {255}, {1, 5, 0x00, 0x00})));
  uint8_t mask[VIEW_MASK_SIZE];
  std::memset(mask, 7, sizeof mask);
  DecodeCellVisibility(0, 3, mask);
  // The run of 1 shows cells 0 to 7, the two zero bytes hide 8 to 23, and the three bytes that are
  // not there count as visible.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mask[i], 1);
  for (int i = 8; i < 24; ++i) EXPECT_EQ(mask[i], 0);
  for (int i = 24; i < VIEW_MASK_SIZE; ++i) ASSERT_EQ(mask[i], 1) << i;
}

}  // namespace
