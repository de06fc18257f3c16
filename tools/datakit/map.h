// The city's map lump (type 2): the map header, the static placed objects and
// one block per region with its cell links, its cell map and its own objects.
//
// Lump 2, little-endian:
//   +0  int32 cells across, int32 cells down, int32 cell size (3000),
//       int32 region count, int32 region size (cells a side), 2 x int32 unused,
//       float ambient, 3 x float light direction               (44 bytes)
//   int32 static object count, then 20-byte records
//       {uint16 unused, uint16 model, 3 x float x y z, int32 heading}
//   per region, in region order (region = region z x regions across + region x):
//       int32 n, n links {uint16 object, uint16 next (0xFFFF ends)}
//       int32 m, m bytes of cell map: a kind byte, then
//           kind 0: nothing (every cell empty)
//           kind 1: region size squared uint16 first links (0xFFFF empty)
//           kind 2: groups of 16 cells: uint16 mask (0x8000 the group's first
//                   cell), then one uint16 first link per set bit
//       int32 k, k 20-byte objects {uint16 model | 0x8000 hidden, uint16
//           unused, 3 x float x y z, int16 heading, 2 unused}
// A link's object below the static count is that static object, else region
// object (object - static count) of the same region. Cells are numbered in a
// region row by row: (cell z mod size) x size + cell x mod size, with cell x =
// (across / 2 x 3000 + x) / 3000 and cell z likewise from z.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace datakit {

constexpr int32_t kLumpMap = 2;
constexpr int32_t kMapCellSize = 3000;
constexpr uint16_t kNoLink = 0xFFFF;
constexpr uint16_t kHiddenObject = 0x8000;

struct KitMapHeader {
  int32_t across = 0, down = 0;       // cells
  int32_t cell_size = kMapCellSize;
  int32_t region_size = 0;            // cells a side
  std::optional<int32_t> region_count;  // default: (across / size) x (down / size)
  float ambient = 0.6f;
  std::array<float, 3> light = {0.3f, 0.8f, 0.5f};  // the direction the light travels (y down)
};

struct KitStaticObject {
  uint16_t model = 0;
  float x = 0, y = 0, z = 0;
  int32_t heading = 0;
};

struct KitRegionObject {
  uint16_t model = 0;  // bits 0-14
  bool hidden = false;
  float x = 0, y = 0, z = 0;
  int16_t heading = 0;
};

struct KitLink {
  uint16_t object = 0;
  uint16_t next = kNoLink;
};

struct KitRegionBlock {
  std::vector<KitLink> links;
  std::vector<uint8_t> cell_map = {0};  // kind byte and data
  std::vector<KitRegionObject> objects;
};

struct KitMap {
  KitMapHeader header;
  std::vector<KitStaticObject> statics;
  std::vector<KitRegionBlock> regions;  // in region order
};

// Cell maps from every cell's first link (region size squared values, 0xFFFF
// empty): kind 0 (all empty), kind 1 (a value a cell), kind 2 (groups of 16;
// the cell count must be a multiple of 16).
std::vector<uint8_t> EmptyCellMap();
std::vector<uint8_t> FullCellMap(const std::vector<uint16_t>& first_links);
std::vector<uint8_t> GroupedCellMap(const std::vector<uint16_t>& first_links);

std::vector<uint8_t> MapLumpBody(const KitMap& map);

// Map cell of a world coordinate, as the game computes it: truncate((half
// cells x 3000 + v) / 3000). Cells outside the map come out below 0 or at or
// beyond the count.
int32_t MapCellOf(int32_t cells, float v);

// --- placing objects ----------------------------------------------------------

// The largest speedEstimate (world units a tick, octagonal) the kit allows any
// car: well beyond the fastest car's top speed.
constexpr int32_t kFastestSpeedEstimate = 400;
// A car touches an object when a body point comes within the object's flat
// radius + 1160 + the car's speedEstimate; the scenery collision walks only
// the chain of the car's own cell, so every object is linked into every cell
// from which that reach can touch it.
constexpr int32_t kObjectReachBeyondRadius = 1160 + kFastestSpeedEstimate;

struct KitPlacement {
  uint16_t model = 0;
  float x = 0, y = 0, z = 0;
  int32_t heading = 0;
  float flat_radius = 0;
  bool hidden = false;
};

// A map of the header's size with the placements linked into every cell
// within their reach (whole cells, rounded up). A placement whose reach stays
// inside its own region becomes an object of that region; one reaching into
// other regions becomes a static object (static objects have no hidden bit: a
// hidden placement stays a region object, linked from its own region's cells).
// Cell maps are kind 2 when the region's cell count is a multiple of 16, else
// kind 1; a region without links gets kind 0.
KitMap BuildMap(const KitMapHeader& header, const std::vector<KitPlacement>& placements);

// The region of a cell (cell z / size x regions across + cell x / size) and
// the cell's index inside it.
int32_t RegionOfCell(const KitMapHeader& header, int32_t cx, int32_t cz);
int32_t CellInRegion(const KitMapHeader& header, int32_t cx, int32_t cz);

// --- visibility (lump 14) --------------------------------------------------------
//
//   +0  16 bytes unused
//   +16 int32 per region: offset from the lump's start to its cell table
//   cell table: int32 per cell (cell-in-region order): offset from the table
//       to the cell's stream, 0 = the cell sees its whole window
//   stream: the 961 window cells, (dz + 15) x 31 + dx + 15, and one spare, as
//       repeated {byte r: the next 8 r cells visible} {byte k, k bytes of 8
//       cells each, least significant bit first, 1 visible} until 962 cells
//       are written. Runs never pass 962: the last two cells come in a literal.

constexpr int32_t kLumpVisibility = 14;
constexpr int kWindowCells = 961;

// The stream of one window mask (961 bytes, non-zero visible).
std::vector<uint8_t> VisibilityStream(const std::vector<uint8_t>& window);
// Per region and cell, the window mask it sees (empty: the whole window).
using KitVisibility = std::vector<std::vector<std::vector<uint8_t>>>;
std::vector<uint8_t> VisibilityLumpBody(const KitVisibility& regions);

}  // namespace datakit
