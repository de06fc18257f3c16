/*
 * Builds the demo city as a level in memory: the texels of its page, its models, its road map and
 * the placement of its tiles and buildings. GroundAt decides what a road cell is from its column
 * and row, and both DemoCityRoads and the placement loop of DemoCityLevel ask it, so surface and
 * drawn tile agree. DemoCityLevel assembles the parts in a fixed order, since models are named by
 * their position in the list and the car pages are numbered after the city page.
 */
#include "datakit/city.h"

#include <algorithm>
#include <cmath>

#include "datakit/cars.h"

namespace datakit {

namespace {

constexpr int32_t kRoadCells = 2 * kCityCells;  // 64
// The side of a road cell and of its ground tile: 64 cells of 1500 make the city's 96000 units.
constexpr float kTile = 1500.0f;
constexpr float kSkyDistance = 12000.0f;  // before the game's scale of 1.7
constexpr float kSkyTopY = -30000.0f, kSkyBottomY = 1000.0f;

// Where the areas lie on the city page.
struct PageArea {
  const char* name;
  // w and h are one less than the size: 63 spans 64 texels, and 255 a full page width, which as
  // 256 would not fit in a byte.
  uint8_t x, y, w, h;
};
constexpr PageArea kSkyArea = {"PCSKY", 0, 0, 255, 63};
constexpr PageArea kRoadArea = {"ROAD", 0, 64, 63, 63};
constexpr PageArea kGrassArea = {"GRASS", 64, 64, 63, 63};
constexpr PageArea kPavementArea = {"PAVEMENT", 128, 64, 63, 63};
constexpr PageArea kSeaArea = {"SEA", 192, 64, 63, 63};
constexpr PageArea kCobbleArea = {"COBBLE", 0, 128, 63, 63};
constexpr PageArea kRampArea = {"RAMP", 64, 128, 63, 63};

// A page has 256 texels a row and two bytes a texel, low byte first: (1, 2) starts at byte 2 * (2
// * 256 + 1) = 1026.
void PutTexel(std::vector<uint8_t>& page, int x, int y, uint16_t texel) {
  const size_t at = 2 * static_cast<size_t>(y * 256 + x);
  page[at] = static_cast<uint8_t>(texel);
  page[at + 1] = static_cast<uint8_t>(texel >> 8);
}

// A small fixed speckle, so surfaces do not look like paint.
int Speckle(int x, int y) { return ((x * 7 + y * 13 + (x * y) % 5) % 3) - 1; }

// Both ends of the area are included, to suit w and h. The speckle moves all three channels by the
// same -1, 0 or 1, and the clamp keeps them in 5 bits.
void FillArea(std::vector<uint8_t>& page, const PageArea& a, int r, int g, int b, bool stripes = false) {
  for (int y = a.y; y <= a.y + a.h; ++y)
    for (int x = a.x; x <= a.x + a.w; ++x) {
      const int s = Speckle(x, y);
      int rr = r + s, gg = g + s, bb = b + s;
      if (stripes && ((x + y) / 8) % 2 == 0) rr -= 2, gg -= 2, bb -= 2;
      PutTexel(page, x, y, Texel1555(std::clamp(rr, 0, 31), std::clamp(gg, 0, 31), std::clamp(bb, 0, 31)));
    }
}

std::vector<uint8_t> CityPageTexels() {
  std::vector<uint8_t> page = SolidPage16(Texel1555(16, 16, 16));
  for (int y = 0; y <= kSkyArea.h; ++y) {
    // The top of the area is the top of the sky.
    const float t = static_cast<float>(y) / static_cast<float>(kSkyArea.h);
    int rgb[3];
    for (int c = 0; c < 3; ++c)
      rgb[c] = static_cast<int>(std::lround(kSkyTop[c] + t * (kSkyHorizon[c] - kSkyTop[c])));
    for (int x = 0; x <= kSkyArea.w; ++x) PutTexel(page, x, y, Texel1555(rgb[0], rgb[1], rgb[2]));
  }
  FillArea(page, kRoadArea, 7, 7, 8);
  FillArea(page, kGrassArea, 6, 14, 4);
  FillArea(page, kPavementArea, 20, 20, 19);
  FillArea(page, kSeaArea, 3, 8, 18);
  FillArea(page, kCobbleArea, 14, 10, 6, true);
  FillArea(page, kRampArea, 17, 16, 13, true);
  return page;
}

bool OnLine(int32_t v) {
  for (int32_t line : kCityRoadLines)
    if (v == line || v == line + 1) return true;
  return false;
}

// Both cells of a road's width give the same index: 31 and 32 give 1. Off the roads it is -1,
// which must not reach the id sums in DemoCityRoads.
int32_t LineIndex(int32_t v) {
  for (size_t i = 0; i < kCityRoadLines.size(); ++i)
    if (v == kCityRoadLines[i] || v == kCityRoadLines[i] + 1) return static_cast<int32_t>(i);
  return -1;
}

// The number of road lines wholly before v: the segment of a road between junctions.
int32_t LinesBefore(int32_t v) {
  // The result is 0 to 3: column 20 has only the line at 15 wholly before it and gives 1, while 16
  // is still on that line and gives 0.
  int32_t n = 0;
  for (int32_t line : kCityRoadLines) n += line + 1 < v ? 1 : 0;
  return n;
}

enum class Ground { Grass, Road, Pavement, Building, Water, Cobble, Ramp };

// The special cells, away from the start: (column, row) and, for the ramps, a direction.
struct SpecialCell {
  int32_t column, row;
  Ground ground;
  int32_t direction;
};
constexpr SpecialCell kSpecialCells[] = {
    {8, 8, Ground::Water, 0},     {10, 8, Ground::Cobble, 0},   {8, 56, Ground::Ramp, 0},
    {10, 56, Ground::Ramp, 1024}, {12, 56, Ground::Ramp, 2048}, {14, 56, Ground::Ramp, 3072},
};

// Buildings take 2 x 2 road cells in the blocks between the pavements, with
// two-cell gaps between them.
bool IsBuildingCorner(int32_t column, int32_t row) {
  // True where a building may start along one axis. One cell is left free at the low end of each
  // range, and starts are four apart: two cells of building, two of gap. The range 18..29 gives
  // 19, 23 and 27, the last covering 27 and 28.
  auto in_block = [](int32_t v) {
    const int32_t from[] = {0, 18, 34, 50}, to[] = {13, 29, 45, 63};
    for (int i = 0; i < 4; ++i)
      if (v >= from[i] + 1 && v + 1 <= to[i] - 1 && (v - from[i] - 1) % 4 == 0) return true;
    return false;
  };
  if (!in_block(column) || !in_block(row)) return false;
  // Keeps buildings clear of the special cells. A building also covers the cell after its start,
  // so beside column 8 the nearest starts are 4 (covering 4 and 5) and 12.
  for (const SpecialCell& s : kSpecialCells)
    if (std::abs(s.column - column) <= 3 && std::abs(s.row - row) <= 3) return false;
  return true;
}

Ground GroundAt(int32_t column, int32_t row) {
  if (OnLine(column) || OnLine(row)) return Ground::Road;
  // Special cells are tested before pavement, so the ramp at column 14 replaces pavement beside
  // the road at 15.
  for (const SpecialCell& s : kSpecialCells)
    if (s.column == column && s.row == row) return s.ground;
  for (int32_t dr = -1; dr <= 1; ++dr)
    for (int32_t dc = -1; dc <= 1; ++dc)
      if (OnLine(column + dc) || OnLine(row + dr)) return Ground::Pavement;
  // A building is known by its lowest column and row, so a cell belongs to one if it, or the
  // neighbour before it on either axis or both, is such a corner.
  for (int32_t dr = 0; dr <= 1; ++dr)
    for (int32_t dc = 0; dc <= 1; ++dc)
      if (IsBuildingCorner(column - dc, row - dr)) return Ground::Building;
  return Ground::Grass;
}

PackedModel SkyWall(int wall) {
  // The walls of a box around the camera, each quad wound to face inward.
  const float lo[3] = {-kSkyDistance, kSkyTopY, -kSkyDistance}, hi[3] = {kSkyDistance, kSkyBottomY, kSkyDistance};
  std::array<std::array<float, 3>, 8> corner;
  // Bit 0 of k picks the x side, bit 1 the y side and bit 2 the z side; y points down, so corner 5
  // is (+x, top, +z).
  for (int k = 0; k < 8; ++k) corner[k] = {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]};
  static const int faces[4][4] = {{3, 7, 5, 1}, {4, 6, 2, 0}, {5, 7, 6, 4}, {2, 3, 1, 0}};  // +x, -x, +z, -z
  PackedModel m;
  PackedPolygon p;
  p.type = 5;  // textured quad, one colour
  p.page = kCityPage;
  for (int c = 0; c < 4; ++c) {
    const auto& v = corner[static_cast<size_t>(faces[wall][c])];
    m.vertices.push_back(v);
    p.vertices[static_cast<size_t>(c)] = static_cast<uint16_t>(c);
    // Walls 0 and 1 run along z, 2 and 3 along x. The sign picks the area's edge, so each wall
    // shows the whole sky once. Where walls meet, s may jump from 0 to 255, which does not show
    // because each row of the sky is one colour.
    const float along = wall < 2 ? v[2] : v[0];
    p.st[static_cast<size_t>(c)] = {static_cast<uint8_t>(along < 0 ? kSkyArea.x : kSkyArea.x + kSkyArea.w),
                                    static_cast<uint8_t>(v[1] < 0 ? kSkyArea.y : kSkyArea.y + kSkyArea.h)};
  }
  p.rgb[0] = {255, 255, 255};
  m.polygons.push_back(p);
  m.radius = std::sqrt(2 * kSkyDistance * kSkyDistance + kSkyTopY * kSkyTopY);
  m.flatRadius = std::sqrt(2.0f) * kSkyDistance;
  return m;
}

}  // namespace

PackedModel BuildingModel(float height, std::array<uint8_t, 3> rgb) {
  PackedModel m = AxisBoxModel({-1500.0f, -height, -1500.0f}, {1500.0f, 0.0f, 1500.0f});
  for (PackedPolygon& p : m.polygons) {
    p.type = 17;  // lit flat quad
    p.rgb[0] = rgb;
  }
  m.kindFlags = 0x0100;
  // One oriented box the size of the block: the camera keeps out of it.
  CollisionBox box;
  // Half the height up, as y points down: -2250 for a height of 4500. The casts need a height that
  // fits in 16 bits, at most 32767.
  box.y = static_cast<int16_t>(-height / 2);
  box.width = box.length = 3000;
  box.height = static_cast<int16_t>(height);
  m.hasCollision = true;
  m.collision = {CollisionBoxBytes(box)};
  // Measured from the origin at the middle of the base, so the full height counts: about 4975 for
  // a height of 4500.
  m.radius = std::sqrt(2 * 1500.0f * 1500.0f + height * height);
  m.flatRadius = std::sqrt(2.0f) * 1500.0f;
  return m;
}

PackedModel GroundTileModel(uint8_t s, uint8_t t) {
  const float h = kTile / 2;
  PackedModel m;
  m.shapeFlags = 0x0001;
  m.vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};  // seen from above
  PackedPolygon p;
  p.type = 21;  // lit textured quad
  p.page = kCityPage;
  p.vertices = {0, 1, 2, 3};
  // One texel in from the area's edges: bilinear filtering at a corner reads
  // the texel beyond it, which would be the next area of the page (a seam of
  // grass or sky along every road tile).
  const uint8_t s0 = static_cast<uint8_t>(s + 1), s1 = static_cast<uint8_t>(s + 62);
  const uint8_t t0 = static_cast<uint8_t>(t + 1), t1 = static_cast<uint8_t>(t + 62);
  p.st = {{{s0, t0}, {s0, t1}, {s1, t1}, {s1, t0}}};
  p.rgb[0] = {255, 255, 255};
  m.polygons.push_back(p);
  m.radius = m.flatRadius = std::sqrt(2.0f) * h;
  return m;
}

// The model in each word is the one DemoCityLevel places on that cell, so a change to one switch
// needs the same change in the other.
KitRoadMap DemoCityRoads() {
  KitRoadMap roads = EmptyRoadMap(kCityCells, kCityCells, kCityRegionSize, 0);
  for (int32_t row = 0; row < kRoadCells; ++row)
    for (int32_t column = 0; column < kRoadCells; ++column) {
      const size_t at = static_cast<size_t>(row * kRoadCells + column);
      const bool alongX = OnLine(row), alongZ = OnLine(column);
      uint16_t id = kRoadNone;
      int32_t word = 0;
      switch (GroundAt(column, row)) {
        case Ground::Road:
          // Roads along x take ids 0..11 and roads along z 12..23, four segments for each line.
          // Row 31, column 20 gives 1 * 4 + 1 = 5; column 47, row 5 gives 12 + 2 * 4 + 0 = 20.
          // Junctions count from kRoadJunction: row 15, column 32 adds 1.
          if (alongX && alongZ) id = static_cast<uint16_t>(kRoadJunction + LineIndex(row) * 3 + LineIndex(column));
          else if (alongX) id = static_cast<uint16_t>(LineIndex(row) * 4 + LinesBefore(column));
          else id = static_cast<uint16_t>(12 + LineIndex(column) * 4 + LinesBefore(row));
          word = SurfaceWord(0, kCityRoad, alongX && !alongZ ? 1024 : 0, kSurfaceCopRoad);
          break;
        case Ground::Pavement:
          id = kRoadPavement;
          word = SurfaceWord(0, kCityPavement, 0);
          break;
        // The ground under a building keeps the grass model, as in the default case of the
        // placement loop; the flag sets it apart.
        case Ground::Building: word = SurfaceWord(0, kCityGrass, 0, kSurfaceImpassable); break;
        case Ground::Water: word = SurfaceWord(0, kCityWater, 0); break;
        case Ground::Cobble: word = SurfaceWord(0, kCityCobble, 0); break;
        case Ground::Ramp:
          for (const SpecialCell& s : kSpecialCells)
            if (s.column == column && s.row == row) word = SurfaceWord(0, kCityRamp, s.direction);
          break;
        case Ground::Grass: word = SurfaceWord(0, kCityGrass, 0); break;
      }
      roads.ids[at] = id;
      roads.words[at] = word;
    }
  return roads;
}

LevelDescription DemoCityLevel() {
  LevelDescription level = FontLevel();
  for (int16_t slot : {2, 19, 20, 21, 22}) level.palettes.push_back(GreyPalette(slot));
  KitPage page;
  page.flags = kPageSky;  // pinned
  page.id = kCityPage;
  page.texels = CityPageTexels();
  level.pages.push_back(page);
  for (const PageArea* a : {&kSkyArea, &kRoadArea, &kGrassArea, &kPavementArea, &kSeaArea, &kCobbleArea, &kRampArea})
    level.areas.push_back({a->name, static_cast<uint8_t>(kCityPage), a->x, a->y, a->w, a->h});

  // The order must follow KitCityModel, because placements and surface words name a model by its
  // index here.
  std::vector<KitModel> models = {{"SKYEAST", SkyWall(0)}, {"SKYWEST", SkyWall(1)}, {"SKYNORTH", SkyWall(2)},
                                  {"SKYSOUTH", SkyWall(3)}};
  models.push_back({"ROAD", GroundTileModel(kRoadArea.x, kRoadArea.y)});
  models.push_back({"GRASS", GroundTileModel(kGrassArea.x, kGrassArea.y)});
  PackedModel water = GroundTileModel(kSeaArea.x, kSeaArea.y);
  water.shapeFlags |= 0x0080;
  models.push_back({"WATER", water});
  PackedModel cobble = GroundTileModel(kCobbleArea.x, kCobbleArea.y);
  cobble.kindFlags |= 0x4000;
  models.push_back({"COBBLE", cobble});
  models.push_back({"RAMP", GroundTileModel(kRampArea.x, kRampArea.y)});
  models.push_back({"PAVEMENT", GroundTileModel(kPavementArea.x, kPavementArea.y)});
  models.push_back({"BLOCK1", BuildingModel(4500.0f, kBlock1Colour)});
  models.push_back({"BLOCK2", BuildingModel(7500.0f, kBlock2Colour)});
  models.push_back({"BLOCK3", BuildingModel(3000.0f, kBlock3Colour)});
  // This assignment replaces the list, so it has to come before the cars append theirs.
  level.named_models = models;
  // The cars' pages follow the city's page, their models the city's.
  AddCarsToLevel(level);

  const KitRoadMap roads = DemoCityRoads();
  std::vector<KitPlacement> placements;
  for (int32_t row = 0; row < kRoadCells; ++row)
    for (int32_t column = 0; column < kRoadCells; ++column) {
      const float x = static_cast<float>(RoadCellCentreX(roads, column));
      const float z = static_cast<float>(RoadCellCentreZ(roads, row));
      uint16_t model = kCityGrass;
      switch (GroundAt(column, row)) {
        case Ground::Road: model = kCityRoad; break;
        case Ground::Pavement: model = kCityPavement; break;
        case Ground::Water: model = kCityWater; break;
        case Ground::Cobble: model = kCityCobble; break;
        case Ground::Ramp: model = kCityRamp; break;
        default: break;
      }
      placements.push_back({model, x, 0.0f, z, 0, kTile * 0.71f});
      if (IsBuildingCorner(column, row)) {
        const uint16_t block = static_cast<uint16_t>(kCityBlock1 + (column * 5 + row * 3) % 3);
        // Half a tile along each axis moves the building from the centre of its corner cell to the
        // middle of its four cells. 2122 is its flat radius, 2121.3, rounded up.
        placements.push_back({block, x + kTile / 2, 0.0f, z - kTile / 2, 0, 2122.0f});
      }
    }
  KitMapHeader header;
  header.across = header.down = kCityCells;
  header.region_size = kCityRegionSize;
  header.ambient = 0.55f;
  header.light = {0.35f, 0.8f, 0.48f};
  level.map = BuildMap(header, placements);
  level.roads = roads;
  KitGroundSurface ramp = RampSurface(kCityRamp, 300.0f);
  level.ground_surfaces = {ramp};
  return level;
}

}  // namespace datakit
