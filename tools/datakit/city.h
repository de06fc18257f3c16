// The demo city: a small city of 32 x 32 map cells (96000 units a side) in
// 2 x 2 regions of 16, so that every region is always resident.
//
// Roads two road cells wide run along x and along z on the road-cell lines
// 15, 31 and 47 (so one road along x and one along z pass through the
// origin, where the player starts heading +x), meeting in nine junctions,
// with pavement beside them; buildings of 2 x 2 road cells stand in the blocks
// between. Every road cell has a ground tile: lit textured quads of road,
// pavement and grass on the city page, and away from the start one water
// cell, one cobbled cell and four ramp cells (one a direction). Models 0-3 are
// the sky: four walls around the camera on the city page's "PCSKY" area.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "datakit/level.h"

namespace datakit {

// The city's model indices.
enum KitCityModel : uint16_t {
  kCitySkyEast = 0,
  kCitySkyWest = 1,
  kCitySkyNorth = 2,
  kCitySkySouth = 3,
  kCityRoad = 4,
  kCityGrass = 5,
  kCityWater = 6,   // draw flag 0x0080
  kCityCobble = 7,  // kind flag 0x4000
  kCityRamp = 8,    // with a lump-10 record of its index
  kCityPavement = 9,
  kCityBlock1 = 10,
  kCityBlock2 = 11,
  kCityBlock3 = 12,
  kCityModelCount = 13,  // then the wheels and the cars (datakit/cars.h)
};

constexpr int32_t kCityCells = 32;
constexpr int32_t kCityRegionSize = 16;
constexpr uint16_t kCityPage = 2;  // the city's 16-bit page, pinned
constexpr std::array<int32_t, 3> kCityRoadLines = {15, 31, 47};  // road rows and columns L, L + 1
// The buildings' flat colours (r, g, b).
constexpr std::array<uint8_t, 3> kBlock1Colour = {200, 56, 40};
constexpr std::array<uint8_t, 3> kBlock2Colour = {210, 190, 130};
constexpr std::array<uint8_t, 3> kBlock3Colour = {120, 124, 132};
// The sky texture's horizon and top colours (5-bit r, g, b).
constexpr std::array<int, 3> kSkyHorizon = {18, 24, 31};
constexpr std::array<int, 3> kSkyTop = {4, 9, 24};

// The city's road map (ids and surface words), its ground-surface records,
// and the whole level (with the minimal level's fonts, wheels and cars: the
// wheel page and the car page follow the city page as pages 3 and 4).
KitRoadMap DemoCityRoads();
LevelDescription DemoCityLevel();

// A building: a box of 3000 x 3000 units and `height`, standing on y = 0 (y
// down), lit flat quads of one colour, kind flag 0x0100, and one oriented
// collision box of its own size.
PackedModel BuildingModel(float height, std::array<uint8_t, 3> rgb);
// A ground tile of 1500 x 1500 units at y = 0: one lit textured quad on the
// city page over the 64 x 64 area at (s, t), its coordinates one texel in
// from the area's edges.
PackedModel GroundTileModel(uint8_t s, uint8_t t);

}  // namespace datakit
