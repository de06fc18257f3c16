// The road map: the road-cell id map (lump 7), the road surface words (lump
// 11) and the ground-surface records (lump 10).
//
// Road cells are 1500 units, twice the map cells across and down: column =
// (x + across x 750 + 750) / 1500, row = (down x 750 - z + 750) / 1500, so rows
// run against z. A road region is (column / n) + (row / n) x regions across,
// with n = 2 x the map's region size: road region rows are map region rows
// reversed. Inside a region cells run row by row.
//
// Lump 7:  int32 across, int32 down, then a blob:
//            +0 2 x int32 unused, +8 int32 per road region: offset from the
//            blob start to its runs, -1 = no roads; runs {uint16 count,
//            uint16 id} filling n x n cells
// Lump 11: the same with runs {int32 count, int32 surface word}
// Lump 10: int32 count, then records {uint16 id (< 0x4000), uint16, uint16,
//          uint16 n, n polygons of 52 bytes: 8 x int32 corner x, z pairs
//          (cell-local, -750..750), float A, N, B, D, int32 corner count}
//
// Road ids: below 0x4000 a road segment, 0x4000 + j junction j, 0x8000
// pavement, 0xFFFF none. Surface word: bits 0-15 the signed height (bit 0
// also the cop-road flag, bit 1 a parking bay), bits 16-25 the surface index,
// bits 26-29 the cop obstacle class, bits 30-31 the direction / 1024; 0 = no
// surface.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace datakit {

constexpr int32_t kLumpRoadCells = 7;
constexpr int32_t kLumpGroundSurfaces = 10;
constexpr int32_t kLumpRoadSurfaces = 11;
constexpr int32_t kRoadCellSize = 1500;

constexpr uint16_t kRoadNone = 0xFFFF;
constexpr uint16_t kRoadJunction = 0x4000;  // + the junction's number
constexpr uint16_t kRoadPavement = 0x8000;

constexpr int32_t kSurfaceCopRoad = 0x1;     // with the height: keep heights multiples of 4
constexpr int32_t kSurfaceParkingBay = 0x2;
constexpr int32_t kSurfaceObstacleShift = 26;  // four bits; all four set = impassable
constexpr int32_t kSurfaceImpassable = 0xF << kSurfaceObstacleShift;

// A surface word: height (drawing space, y down), surface index 0..1023,
// direction 0, 1024, 2048 or 3072, and any of the flag bits above.
int32_t SurfaceWord(int32_t height, int32_t index, int32_t direction, int32_t flags = 0);

// The whole road map, cut into regions when written.
struct KitRoadMap {
  int32_t across = 0, down = 0;    // road cells (twice the map's)
  int32_t region_cells = 0;        // road cells a region side (twice the map's region size)
  std::vector<uint16_t> ids;       // across x down, by row then column
  std::vector<int32_t> words;      // across x down, by row then column
  // Road regions written with offset -1 (no map) in lump 7 or lump 11.
  std::vector<int32_t> regions_without_ids, regions_without_words;
};

// An empty road map for a map of `cells_across` x `cells_down` cells in
// regions of `region_size` cells: no roads, every surface word `word`.
KitRoadMap EmptyRoadMap(int32_t cells_across, int32_t cells_down, int32_t region_size, int32_t word);

// The road cell of a world point, as the game computes it; false when it lies
// off the road map.
bool RoadCellOf(const KitRoadMap& roads, int32_t x, int32_t z, int32_t* column, int32_t* row);
// The world position of a road cell's centre.
int32_t RoadCellCentreX(const KitRoadMap& roads, int32_t column);
int32_t RoadCellCentreZ(const KitRoadMap& roads, int32_t row);

// The runs of one region's cells, as the lumps hold them.
std::vector<uint8_t> RoadIdRuns(const std::vector<uint16_t>& cells);
std::vector<uint8_t> RoadWordRuns(const std::vector<int32_t>& cells);

std::vector<uint8_t> RoadCellLumpBody(const KitRoadMap& roads);
std::vector<uint8_t> RoadSurfaceLumpBody(const KitRoadMap& roads);

struct KitGroundPolygon {
  std::array<int32_t, 8> corners{};  // x, z pairs; three pairs for a triangle
  float a = 0, n = 1, b = 0, d = 0;  // height offset a x + b z - d; (a, n, b) the normal
  int32_t corner_count = 4;          // 4 = quad, else a triangle
};
struct KitGroundSurface {
  uint16_t id = 0;  // = the surface index of the cells that use it
  std::vector<KitGroundPolygon> polygons;
};

// The whole cell as one quad, wound so that inside points pass every edge
// test: (-750, -750), (-750, 750), (750, 750), (750, -750).
KitGroundPolygon CellQuad(float a, float b, float d);
// A ramp: the height offset rises by `rise` across the cell along local z
// (from -rise/2 at z = -750 to +rise/2 at 750), with a unit normal.
KitGroundSurface RampSurface(uint16_t id, float rise);

std::vector<uint8_t> GroundSurfacesLumpBody(const std::vector<KitGroundSurface>& surfaces);

}  // namespace datakit
