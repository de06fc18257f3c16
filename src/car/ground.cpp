/*
 * Finds the ground under a point in two stages: the road map gives the cell's surface index,
 * height and direction, then the index's record, if there is one, gives polygons with plane
 * equations in the cell's own frame. A query turns the point into that frame, takes a polygon that
 * holds it and evaluates its plane, or falls back to the flat surface height. GetGroundSurfaceAt
 * leaves its answer in the shared SurfaceIndex, SurfaceHeight and SurfaceDirection, so these are
 * read before any further lookup. The stored height grows downwards, hence its minus sign in the
 * results.
 */
#include "car/ground.h"

#include <bit>
#include <cstring>

#include "car/cars.h"
#include "core/maths.h"
#include "engine/modelprep.h"
#include "world/models.h"
#include "world/roadmap.h"

int32_t BumpySurfaceHit = 0;
int32_t WaterPointCount = 0;

static constexpr int32_t GROUND_CELL = 1500;
static constexpr int32_t GROUND_CELL_HALF = 750;
static constexpr int32_t WATER_CONTACT_ABOVE = 20;  // higher points stand on the flat surface
static constexpr int32_t WATER_DEPTH = 200;         // the bobbing surface lies this far under the stored height
static constexpr float WATER_WAVE_HEIGHT = 30.0f;
static constexpr int32_t BUMP_SHIFT = 9;            // bumps of at most 8 units
static constexpr int32_t NORMAL_ONE = 4096;
static constexpr int32_t NO_CACHED_CELL = 0x7fffff;

// One polygon of a ground-surface record, as stored.
struct GroundPolygon {
  int32_t corners[8];
  float a, n, b, d;
  int32_t cornerCount;
};
static_assert(sizeof(GroundPolygon) == GROUND_POLYGON_SIZE);
static_assert(std::endian::native == std::endian::little, "the records are read in place");

// The level model of a surface index; a region without a surface map reads
// index 1023, which few levels have a model for.
static const Model* GetSurfaceModel(int32_t index) {
  if (ModelTable == nullptr || index < 0 || index >= ModelCount || index >= MODEL_TABLE_SIZE) return nullptr;
  return ModelTable[index];
}

int32_t IsWaterSurface(int32_t surfaceIndex) {
  const Model* model = GetSurfaceModel(surfaceIndex);
  return model != nullptr && (model->shapeFlags & MODEL_WATER) ? 1 : 0;
}

int32_t IsBumpySurface(int32_t surfaceIndex) {
  const Model* model = GetSurfaceModel(surfaceIndex);
  return model != nullptr && (model->kindFlags & MODEL_BUMPY) ? 1 : 0;
}

static int32_t PolygonCount(const uint8_t* record) {
  // The polygon count is the 16-bit field at byte 6 of the record's header; memcpy reads it
  // without asking for alignment.
  uint16_t n;
  std::memcpy(&n, record + 6, sizeof n);
  return n;
}

static GroundPolygon ReadPolygon(const uint8_t* record, int32_t i) {
  GroundPolygon polygon;
  std::memcpy(&polygon, record + GROUND_SURFACE_HEADER_SIZE + GROUND_POLYGON_SIZE * i, sizeof polygon);
  return polygon;
}

// The point in the surface record's own frame: centred on the cell and turned
// by the cell's direction.
static void GetCellLocalPoint(int32_t x, int32_t z, int32_t direction, int32_t* u, int32_t* v) {
  // The half cell puts the origin at a cell's centre: x + RoadHalfWidth = 1600 gives lx = 850, and
  // lx - 750 = 100, as 1600 lies 100 past the centre at 1500.
  int32_t lx = (x + RoadHalfWidth + GROUND_CELL_HALF) % GROUND_CELL;
  int32_t lz = (RoadHalfDepth - z + GROUND_CELL_HALF) % GROUND_CELL;
  // % keeps the sign of the dividend, so a point off the map's low edge gives a negative
  // remainder; the mirrored value stays within 0..1499.
  if (lx < 0) lx = -lx;
  if (lz < 0) lz = -lz;
  switch (direction) {
    case 1024:
      *u = lz - GROUND_CELL_HALF;
      *v = lx - GROUND_CELL_HALF;
      break;
    case 2048:
      *u = GROUND_CELL_HALF - lx;
      *v = lz - GROUND_CELL_HALF;
      break;
    case 3072:
      *u = GROUND_CELL_HALF - lz;
      *v = GROUND_CELL_HALF - lx;
      break;
    default:
      *u = lx - GROUND_CELL_HALF;
      *v = GROUND_CELL_HALF - lz;
      break;
  }
}

static bool PolygonContains(const GroundPolygon& polygon, int32_t u, int32_t v) {
  if (polygon.cornerCount == 4) return IsPointInQuad(u, v, polygon.corners) != 0;
  return IsPointInTriangle(u, v, polygon.corners) != 0;
}

// The first polygon of the record that contains (u, v), or -1.
static int32_t FindPolygon(const uint8_t* record, int32_t u, int32_t v, GroundPolygon* found) {
  const int32_t count = PolygonCount(record);
  // The first match in record order wins where polygons overlap. After a miss *found holds the
  // last polygon tried, so callers must test for -1 before using it.
  for (int32_t i = 0; i < count; i++) {
    *found = ReadPolygon(record, i);
    if (PolygonContains(*found, u, v)) return i;
  }
  return -1;
}

// A x u + B x v - D in single precision.
static float GetPlaneOffset(const GroundPolygon& polygon, int32_t u, int32_t v) {
  return polygon.a * static_cast<float>(u) + polygon.b * static_cast<float>(v) - polygon.d;
}

static const uint8_t* GetSurfaceRecord(int32_t index) {
  // The unsigned cast keeps a negative index inside the table, where a signed remainder could
  // point before its start.
  return GroundSurfaceTable[static_cast<uint32_t>(index) % GROUND_SURFACE_TABLE_SIZE];
}

// The wave depends only on a + b and repeats every 2048 units of that sum. A sine of 4096 shifted
// by 9 gives the peak of 8.
static int32_t GetBump(int32_t a, int32_t b) { return FixedSineTable[((a + b) * 2) & 0xfff] >> BUMP_SHIFT; }

int32_t GetGroundHeightInt(const int32_t point[3]) {
  const int32_t x = point[0], z = point[2];
  if (!GetGroundSurfaceAt(x, z)) return 0;
  const uint8_t* record = GetSurfaceRecord(SurfaceIndex);
  if (record == nullptr) return -SurfaceHeight;
  int32_t u, v;
  GetCellLocalPoint(x, z, SurfaceDirection, &u, &v);
  GroundPolygon polygon;
  if (FindPolygon(record, u, v, &polygon) < 0) return -SurfaceHeight;
  // The plane offset is truncated before the height is taken off, while GetGroundContact truncates
  // the difference: an offset of 10.5 and a height of 20 give -10 here and -9 there.
  return TruncateFloatToInt(GetPlaneOffset(polygon, u, v)) - SurfaceHeight;
}

int32_t GetGroundHeight(const float point[3]) {
  const int32_t at[3] = {TruncateFloatToInt(point[0]), 0, TruncateFloatToInt(point[2])};
  return GetGroundHeightInt(at);
}

// The shadow's cache: the last cell, its record and surface, and the polygon
// that held the last point.
static struct {
  int32_t cellX = NO_CACHED_CELL;
  int32_t cellZ = NO_CACHED_CELL;
  const uint8_t* record = nullptr;
  int32_t height = 0;
  int32_t direction = 0;
  int32_t polygon = -1;
} g_cache;

void ResetGroundHeightCache() {
  g_cache.cellX = NO_CACHED_CELL;
  g_cache.cellZ = NO_CACHED_CELL;
  g_cache.record = nullptr;
  g_cache.polygon = -1;
}

float GetGroundHeightCached(const float point[3]) {
  const int32_t x = TruncateFloatToInt(point[0]), z = TruncateFloatToInt(point[2]);
  const int32_t cellX = (x + RoadHalfWidth + GROUND_CELL_HALF) / GROUND_CELL;
  const int32_t cellZ = (RoadHalfDepth - z + GROUND_CELL_HALF) / GROUND_CELL;
  // Cells without a record are not cached, so each point in them repeats the map lookup.
  if (cellX != g_cache.cellX || cellZ != g_cache.cellZ || g_cache.record == nullptr) {
    // Resetting first means that an early return below cannot leave the previous cell's record
    // paired with this one.
    ResetGroundHeightCache();
    if (!GetGroundSurfaceAt(x, z)) return 0.0f;
    const uint8_t* record = GetSurfaceRecord(SurfaceIndex);
    if (record == nullptr) return -static_cast<float>(SurfaceHeight);
    g_cache.cellX = cellX;
    g_cache.cellZ = cellZ;
    g_cache.record = record;
    g_cache.height = SurfaceHeight;
    g_cache.direction = SurfaceDirection;
  }
  int32_t u, v;
  GetCellLocalPoint(x, z, g_cache.direction, &u, &v);
  // The last polygon is tried before the full search. Where polygons overlap it can therefore win
  // over an earlier one in the record.
  if (g_cache.polygon >= 0) {
    const GroundPolygon polygon = ReadPolygon(g_cache.record, g_cache.polygon);
    if (PolygonContains(polygon, u, v))
      return GetPlaneOffset(polygon, u, v) - static_cast<float>(g_cache.height);
  }
  GroundPolygon polygon;
  g_cache.polygon = FindPolygon(g_cache.record, u, v, &polygon);
  if (g_cache.polygon < 0) return -static_cast<float>(g_cache.height);
  return GetPlaneOffset(polygon, u, v) - static_cast<float>(g_cache.height);
}

static void SetFlatNormal(int32_t normal[3]) {
  normal[0] = 0;
  normal[1] = NORMAL_ONE;
  normal[2] = 0;
}

// The polygon's normal with its x and z turned into world axes.
static void SetPolygonNormal(const GroundPolygon& polygon, int32_t direction, int32_t normal[3]) {
  float x, z;
  switch (direction) {
    case 1024:
      x = polygon.b;
      z = -polygon.a;
      break;
    case 2048:
      x = polygon.a;
      z = polygon.b;
      break;
    case 3072:
      x = -polygon.b;
      z = polygon.a;
      break;
    // In an unturned cell u grows with x and v with z, so a surface that rises at rate A along u
    // has a normal leaning by -A in x.
    default:
      x = -polygon.a;
      z = -polygon.b;
      break;
  }
  constexpr float one = static_cast<float>(NORMAL_ONE);
  normal[0] = TruncateFloatToInt(one * x);
  normal[1] = TruncateFloatToInt(one * polygon.n);
  normal[2] = TruncateFloatToInt(one * z);
}

int32_t GetGroundContact(const int32_t point[3], int32_t normal[3], int32_t contact[3]) {
  const int32_t x = point[0], z = point[2];
  BumpySurfaceHit = 0;
  contact[0] = x;
  contact[2] = z;
  if (!GetGroundSurfaceAt(x, z)) {
    SetFlatNormal(normal);
    contact[1] = 0;
    return GROUND_GRIP_FULL;
  }
  const uint8_t* record = GetSurfaceRecord(SurfaceIndex);
  if (record == nullptr) {
    SetFlatNormal(normal);
    contact[1] = -SurfaceHeight;
    if (IsWaterSurface(SurfaceIndex) && point[1] - contact[1] < WATER_CONTACT_ABOVE) {
      // The sine adds -30..30 to the 200, so the contact lies 170 to 230 below the flat surface as
      // the phase runs.
      contact[1] -= TruncateFloatToInt(SineTable[WaterWavePhase & 4095] * WATER_WAVE_HEIGHT) + WATER_DEPTH;
      WaterPointCount++;
      return GROUND_GRIP_HALF;
    }
    if (IsBumpySurface(SurfaceIndex)) {
      // Flat bumpy ground takes its wave from world x and z and leaves BumpySurfaceHit at 0, so a
      // wheel here gets half grip without its bumpy flag.
      contact[1] += GetBump(x, z);
      return GROUND_GRIP_HALF;
    }
    return GROUND_GRIP_FULL;
  }
  int32_t u, v;
  GetCellLocalPoint(x, z, SurfaceDirection, &u, &v);
  GroundPolygon polygon;
  // A point in a gap between the polygons counts as plain flat ground: the surface's material is
  // not looked up.
  if (FindPolygon(record, u, v, &polygon) < 0) {
    SetFlatNormal(normal);
    contact[1] = -SurfaceHeight;
    return GROUND_GRIP_FULL;
  }
  SetPolygonNormal(polygon, SurfaceDirection, normal);
  contact[1] = TruncateFloatToInt(GetPlaneOffset(polygon, u, v) - static_cast<float>(SurfaceHeight));
  if (IsBumpySurface(SurfaceIndex)) {
    BumpySurfaceHit = 1;
    contact[1] += GetBump(u, v);
    return GROUND_GRIP_HALF;
  }
  return GROUND_GRIP_FULL;
}
