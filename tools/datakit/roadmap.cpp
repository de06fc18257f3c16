/*
 * Builds a road map in memory as two flat grids, ids and surface words, and turns it into lump
 * bytes. EmptyRoadMap sizes the grids, and callers then edit cells directly, finding them with
 * RoadCellOf. Both grids pass through RoadLumpBody, which differs only in the run encoder and the
 * list of absent regions. Ground surfaces are built and written separately, tied to cells only by
 * the index in each surface word.
 */
#include "datakit/roadmap.h"

#include <algorithm>
#include <cmath>

#include "datakit/bytes.h"

namespace datakit {

int32_t SurfaceWord(int32_t height, int32_t index, int32_t direction, int32_t flags) {
  // The mask stops a negative height from sign-extending over the upper fields: height -4, index
  // 5, direction 2048 and no flags give 0x8005FFFC. The flags are ORed in unmasked, so they share
  // bits 0 and 1 with the height.
  const uint32_t word = (static_cast<uint32_t>(height) & 0xFFFFu) | (static_cast<uint32_t>(index) & 0x3FFu) << 16 |
                        (static_cast<uint32_t>(direction / 1024) & 3u) << 30 | static_cast<uint32_t>(flags);
  return static_cast<int32_t>(word);
}

KitRoadMap EmptyRoadMap(int32_t cells_across, int32_t cells_down, int32_t region_size, int32_t word) {
  KitRoadMap roads;
  roads.across = 2 * cells_across;
  roads.down = 2 * cells_down;
  roads.region_cells = 2 * region_size;
  roads.ids.assign(static_cast<size_t>(roads.across * roads.down), kRoadNone);
  roads.words.assign(static_cast<size_t>(roads.across * roads.down), word);
  return roads;
}

bool RoadCellOf(const KitRoadMap& roads, int32_t x, int32_t z, int32_t* column, int32_t* row) {
  const int64_t half_width = static_cast<int64_t>(roads.across) * kRoadCellSize / 2;
  // Half a cell is added before dividing because cell 0 is centred on the map's edge, not inside
  // it. With across = 4, column 0 has its centre at x = -3000. Since division truncates toward
  // zero, x from -5249 to -3751 also gives column 0.
  const int64_t half_depth = static_cast<int64_t>(roads.down) * kRoadCellSize / 2;
  // Truncating division, as the game's.
  const int64_t c = (x + half_width + kRoadCellSize / 2) / kRoadCellSize;
  const int64_t r = (half_depth - z + kRoadCellSize / 2) / kRoadCellSize;
  *column = static_cast<int32_t>(c);
  *row = static_cast<int32_t>(r);
  return c >= 0 && r >= 0 && c < roads.across && r < roads.down;
}

int32_t RoadCellCentreX(const KitRoadMap& roads, int32_t column) {
  return column * kRoadCellSize - roads.across * kRoadCellSize / 2;
}

int32_t RoadCellCentreZ(const KitRoadMap& roads, int32_t row) {
  return roads.down * kRoadCellSize / 2 - row * kRoadCellSize;
}

std::vector<uint8_t> RoadIdRuns(const std::vector<uint16_t>& cells) {
  std::vector<uint8_t> runs;
  for (size_t i = 0; i < cells.size();) {
    // A count must fit 16 bits, so 70000 equal cells become runs of 65535 and 4465.
    size_t n = 1;
    while (i + n < cells.size() && cells[i + n] == cells[i] && n < 0xFFFF) ++n;
    AppendU16(runs, static_cast<uint16_t>(n));
    AppendU16(runs, cells[i]);
    i += n;
  }
  return runs;
}

std::vector<uint8_t> RoadWordRuns(const std::vector<int32_t>& cells) {
  std::vector<uint8_t> runs;
  for (size_t i = 0; i < cells.size();) {
    size_t n = 1;
    while (i + n < cells.size() && cells[i + n] == cells[i]) ++n;
    AppendI32(runs, static_cast<int32_t>(n));
    AppendI32(runs, cells[i]);
    i += n;
  }
  return runs;
}

namespace {

// Lumps 7 and 11: across, down, then the blob of offsets and runs.
template <typename T, typename Runs>
std::vector<uint8_t> RoadLumpBody(const KitRoadMap& roads, const std::vector<T>& grid, const std::vector<int32_t>& absent,
                                  Runs runs_of) {
  const int32_t n = roads.region_cells;
  // A region size of zero gives no regions, leaving just the dimensions and the two unused words.
  const int32_t across = n > 0 ? roads.across / n : 0, down = n > 0 ? roads.down / n : 0;
  const int32_t regions = across * down;
  std::vector<uint8_t> blob;
  AppendI32(blob, 0);
  AppendI32(blob, 0);
  const size_t table = blob.size();
  blob.resize(blob.size() + 4 * static_cast<size_t>(regions), 0);
  for (int32_t region = 0; region < regions; ++region) {
    if (std::find(absent.begin(), absent.end(), region) != absent.end()) {
      SetU32(blob, table + 4 * static_cast<size_t>(region), 0xFFFFFFFFu);
      continue;
    }
    const int32_t column0 = (region % across) * n, row0 = (region / across) * n;
    std::vector<T> cells;
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c)
        cells.push_back(grid[static_cast<size_t>((row0 + r) * roads.across + column0 + c)]);
    // Offsets count from the blob, before across and down are prepended: with four regions the
    // first runs start at 8 + 4 x 4 = 24.
    SetU32(blob, table + 4 * static_cast<size_t>(region), static_cast<uint32_t>(blob.size()));
    const std::vector<uint8_t> runs = runs_of(cells);
    blob.insert(blob.end(), runs.begin(), runs.end());
  }
  std::vector<uint8_t> body;
  AppendI32(body, roads.across);
  AppendI32(body, roads.down);
  body.insert(body.end(), blob.begin(), blob.end());
  return body;
}

}  // namespace

std::vector<uint8_t> RoadCellLumpBody(const KitRoadMap& roads) {
  return RoadLumpBody(roads, roads.ids, roads.regions_without_ids, RoadIdRuns);
}

std::vector<uint8_t> RoadSurfaceLumpBody(const KitRoadMap& roads) {
  return RoadLumpBody(roads, roads.words, roads.regions_without_words, RoadWordRuns);
}

KitGroundPolygon CellQuad(float a, float b, float d) {
  KitGroundPolygon polygon;
  polygon.corners = {-750, -750, -750, 750, 750, 750, 750, -750};
  polygon.a = a;
  polygon.b = b;
  polygon.d = d;
  // Completes the unit normal; the clamp keeps the root real when a and b alone exceed unit
  // length.
  polygon.n = std::sqrt(std::max(0.0f, 1.0f - a * a - b * b));
  polygon.corner_count = 4;
  return polygon;
}

KitGroundSurface RampSurface(uint16_t id, float rise) {
  KitGroundSurface surface;
  surface.id = id;
  // A rise of 300 gives b = 0.2, hence an offset of 150 at z = 750.
  surface.polygons.push_back(CellQuad(0.0f, rise / static_cast<float>(kRoadCellSize), 0.0f));
  return surface;
}

std::vector<uint8_t> GroundSurfacesLumpBody(const std::vector<KitGroundSurface>& surfaces) {
  std::vector<uint8_t> body;
  AppendI32(body, static_cast<int32_t>(surfaces.size()));
  for (const KitGroundSurface& s : surfaces) {
    AppendU16(body, s.id);
    AppendU16(body, 0);
    AppendU16(body, 0);
    AppendU16(body, static_cast<uint16_t>(s.polygons.size()));
    for (const KitGroundPolygon& p : s.polygons) {
      // All eight values are written even for a triangle, keeping each polygon at 52 bytes.
      for (int32_t v : p.corners) AppendI32(body, v);
      AppendF32(body, p.a);
      AppendF32(body, p.n);
      AppendF32(body, p.b);
      AppendF32(body, p.d);
      AppendI32(body, p.corner_count);
    }
  }
  return body;
}

}  // namespace datakit
