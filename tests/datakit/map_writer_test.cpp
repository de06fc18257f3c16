// The map and road-map writers against their format tables, and the kit's
// linking of placed objects by reach.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datakit/map.h"
#include "datakit/roadmap.h"

namespace {

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
float F32(const std::vector<uint8_t>& b, size_t at) {
  const int32_t bits = I32(b, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

TEST(MapWriter, TheMapLumpIsTheHeaderStaticsThenEachRegionsBlock) {
  datakit::KitMap map;
  map.header.across = 4;
  map.header.down = 2;
  map.header.region_size = 2;
  map.header.ambient = 0.25f;
  map.header.light = {1, 2, 3};
  map.statics = {{9, 1.5f, -2, 3, 1024}};
  map.regions.resize(2);
  map.regions[1].links = {{1, datakit::kNoLink}};
  map.regions[1].cell_map = datakit::FullCellMap({datakit::kNoLink, 0, datakit::kNoLink, datakit::kNoLink});
  map.regions[1].objects = {{0x7FFF, true, 4, 5, 6, -2}};
  const std::vector<uint8_t> b = datakit::MapLumpBody(map);
  EXPECT_EQ(I32(b, 0), 4);
  EXPECT_EQ(I32(b, 4), 2);
  EXPECT_EQ(I32(b, 8), 3000);
  EXPECT_EQ(I32(b, 12), 2);  // (4 / 2) x (2 / 2)
  EXPECT_EQ(I32(b, 16), 2);
  EXPECT_EQ(F32(b, 28), 0.25f);
  EXPECT_EQ(F32(b, 40), 3.0f);
  EXPECT_EQ(I32(b, 44), 1);
  EXPECT_EQ(U16(b, 50), 9);
  EXPECT_EQ(F32(b, 52), 1.5f);
  EXPECT_EQ(I32(b, 64), 1024);
  size_t at = 68;
  EXPECT_EQ(I32(b, at), 0);      // region 0: no links
  EXPECT_EQ(I32(b, at + 4), 1);  // a one-byte cell map: kind 0
  EXPECT_EQ(b.at(at + 8), 0);
  EXPECT_EQ(I32(b, at + 9), 0);
  at += 13;
  EXPECT_EQ(I32(b, at), 1);
  EXPECT_EQ(U16(b, at + 4), 1);
  EXPECT_EQ(U16(b, at + 6), 0xFFFF);
  EXPECT_EQ(I32(b, at + 8), 9);  // kind 1: four first links
  EXPECT_EQ(b.at(at + 12), 1);
  EXPECT_EQ(U16(b, at + 15), 0);
  at += 12 + 9;
  EXPECT_EQ(I32(b, at), 1);
  EXPECT_EQ(U16(b, at + 4), 0xFFFF);  // model 0x7FFF and the hidden bit
  EXPECT_EQ(F32(b, at + 16), 6.0f);
  EXPECT_EQ(static_cast<int16_t>(U16(b, at + 20)), -2);
  EXPECT_EQ(b.size(), at + 4 + 20);
}

TEST(MapWriter, GroupedCellMapsCarryAMaskAndAValuePerSetBit) {
  std::vector<uint16_t> first(32, datakit::kNoLink);
  first[0] = 7;
  first[15] = 8;
  first[17] = 9;
  EXPECT_EQ(datakit::GroupedCellMap(first), (std::vector<uint8_t>{2, 0x01, 0x80, 7, 0, 8, 0, 0x00, 0x40, 9, 0}));
}

TEST(MapWriter, PlacementsAreLinkedFromEveryCellWithinTheirReach) {
  datakit::KitMapHeader h;
  h.across = 8;
  h.down = 8;
  h.region_size = 4;
  // Reach 1000 + 1560 rounds up to one cell: a 3 x 3 block. The first stays
  // inside region 0; the second's block crosses into region 1 and becomes static.
  const datakit::KitMap map = datakit::BuildMap(h, {{5, -7500, 0, -7500, 0, 1000.0f}, {6, -1500, 0, -7500, 0, 1000.0f}});
  ASSERT_EQ(map.statics.size(), 1u);
  EXPECT_EQ(map.statics[0].model, 6);
  ASSERT_EQ(map.regions[0].objects.size(), 1u);
  EXPECT_EQ(map.regions[0].objects[0].model, 5);
  // Region 0's cells: the first object (number 1 + 0) in cells x 0..2, z 0..2;
  // the static in cells x 2..3, z 0..2.
  size_t linked_first = 0, linked_static = 0;
  for (const datakit::KitLink& l : map.regions[0].links) (l.object == 1 ? linked_first : linked_static)++;
  EXPECT_EQ(linked_first, 9u);
  EXPECT_EQ(linked_static, 6u);
  size_t in_region1 = 0;
  for (const datakit::KitLink& l : map.regions[1].links) in_region1 += l.object == 0 ? 1 : 0;
  EXPECT_EQ(in_region1, 3u);  // cells x 4, z 0..2
  EXPECT_TRUE(map.regions[3].links.empty());
  EXPECT_EQ(map.regions[3].cell_map, std::vector<uint8_t>{0});
}

TEST(RoadMapWriter, RoadLumpsHoldTheSizeTheRegionOffsetsAndRuns) {
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(2, 1, 1, 0);  // 4 x 2 road cells, two regions of 2 x 2
  roads.ids = {1, 1, 2, 2, 1, 3, 2, 2};
  roads.words = {5, 5, 5, 5, 5, 5, 5, 5};
  roads.regions_without_words = {1};
  const std::vector<uint8_t> ids = datakit::RoadCellLumpBody(roads);
  EXPECT_EQ(I32(ids, 0), 4);
  EXPECT_EQ(I32(ids, 4), 2);
  EXPECT_EQ(I32(ids, 8 + 8), 16);  // region 0's runs after the two offsets
  // Region 0 = columns 0-1: 1, 1, 1, 3 row by row.
  EXPECT_EQ(std::vector<uint8_t>(ids.begin() + 8 + 16, ids.begin() + 8 + 24), (std::vector<uint8_t>{3, 0, 1, 0, 1, 0, 3, 0}));
  EXPECT_EQ(I32(ids, 8 + 12), 24);
  EXPECT_EQ(std::vector<uint8_t>(ids.begin() + 8 + 24, ids.end()), (std::vector<uint8_t>{4, 0, 2, 0}));
  const std::vector<uint8_t> words = datakit::RoadSurfaceLumpBody(roads);
  EXPECT_EQ(I32(words, 8 + 8), 16);
  EXPECT_EQ(I32(words, 8 + 12), -1);
  EXPECT_EQ(I32(words, 8 + 16), 4);
  EXPECT_EQ(I32(words, 8 + 20), 5);
  EXPECT_EQ(words.size(), 8u + 24u);
}

TEST(RoadMapWriter, SurfaceWordsAndGroundRecordsFollowTheirBits) {
  EXPECT_EQ(static_cast<uint32_t>(datakit::SurfaceWord(-4, 0x3FF, 3072, datakit::kSurfaceImpassable)), 0xFFFFFFFCu);
  EXPECT_EQ(datakit::SurfaceWord(8, 2, 1024, datakit::kSurfaceCopRoad), 0x40020009);
  const std::vector<uint8_t> b = datakit::GroundSurfacesLumpBody({datakit::RampSurface(0x123, 150.0f)});
  ASSERT_EQ(b.size(), 4u + 8 + 52);
  EXPECT_EQ(I32(b, 0), 1);
  EXPECT_EQ(U16(b, 4), 0x123);
  EXPECT_EQ(U16(b, 10), 1);
  EXPECT_EQ(I32(b, 12), -750);
  EXPECT_EQ(I32(b, 12 + 12), 750);  // corner 1's z
  EXPECT_EQ(F32(b, 12 + 40), 0.1f);  // B: 150 over the cell's 1500
  EXPECT_EQ(I32(b, 12 + 48), 4);
}

}  // namespace
