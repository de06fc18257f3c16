// The road map: the readers of lumps 7, 10 and 11, the region slots' road
// maps and the queries on them.
#include "world/roadmap.h"

#include <cstring>

#include "core/bytes.h"
#include "core/debuglog.h"
#include "core/memory.h"
#include "world/level.h"
#include "world/map.h"

uint8_t* GroundSurfaceBlob = nullptr;
uint8_t* RoadSurfaceBlob = nullptr;
uint8_t* RoadCellBlob = nullptr;
int32_t GroundSurfaceBlobSize = 0, RoadSurfaceBlobSize = 0, RoadCellBlobSize = 0;

int32_t RoadCellsAcross = 0, RoadCellsDown = 0;
int32_t HalfRoadCellsAcross = 0, HalfRoadCellsDown = 0;
int32_t RoadHalfWidth = 0;
int32_t RoadHalfDepth = 0;
int32_t RegionRoadCells = 0;
float RegionRoadCellsReciprocal = 0.0f;

uint16_t* RoadCellMaps[ROAD_SLOT_COUNT] = {};
int32_t* RoadSurfaceMaps[ROAD_SLOT_COUNT] = {};
int32_t RoadSlotRegions[ROAD_SLOT_COUNT] = {-1, -1, -1, -1};

const uint8_t* GroundSurfaceTable[GROUND_SURFACE_TABLE_SIZE] = {};
int16_t SurfaceIndex = 0;
int16_t SurfaceHeight = 0;
int32_t SurfaceDirection = 0;
const int32_t SurfaceDirections[4] = {0, 1024, 2048, 3072};

static constexpr int32_t ROAD_BLOB_TABLE = 8;  // two unused int32, then the offsets
static constexpr int32_t ROAD_LUMP_HEADER = 8;  // across and down before the blob
static constexpr int32_t NO_ROAD_REGION = -1;
static constexpr int32_t ROAD_SLOT_ENTRIES = ROAD_SLOT_CELLS * ROAD_SLOT_CELLS;

// --- reading ----------------------------------------------------------------------

static int32_t ReadInt32At(const uint8_t* at) { return static_cast<int32_t>(GetLittleEndian32(at)); }
static uint16_t ReadUint16At(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// The offset of a road region's runs in a blob, or NO_ROAD_REGION.
static int32_t RoadRegionOffset(const uint8_t* blob, int32_t roadRegion) {
  return ReadInt32At(blob + ROAD_BLOB_TABLE + 4 * roadRegion);
}

// Every region's runs lie inside the blob and fill its cells exactly. A run
// is `runSize` bytes: a count and a value of runSize / 2 bytes each.
static bool CheckRoadBlob(const uint8_t* blob, int32_t size, int32_t runSize, const char* lump) {
  if (size < ROAD_BLOB_TABLE + 4 * static_cast<int64_t>(RegionCount)) {
    WriteDebugLogF("%s: the offset table holds fewer than %d regions.", lump, RegionCount);
    return false;
  }
  const int64_t cells = static_cast<int64_t>(RegionRoadCells) * RegionRoadCells;
  for (int32_t r = 0; r < RegionCount; ++r) {
    int32_t at = RoadRegionOffset(blob, r);
    if (at == NO_ROAD_REGION) continue;
    int64_t filled = 0;
    while (filled < cells) {
      if (at < 0 || at > size - runSize) {
        WriteDebugLogF("%s: the runs of road region %d lie outside the lump.", lump, r);
        return false;
      }
      const int64_t count = runSize == 4 ? ReadUint16At(blob + at) : ReadInt32At(blob + at);
      if (count < 0 || filled + count > cells) break;
      filled += count;
      at += runSize;
    }
    if (filled != cells) {
      WriteDebugLogF("%s: the runs of road region %d do not fill its %d cells.", lump, r, static_cast<int32_t>(cells));
      return false;
    }
  }
  return true;
}

// Lumps 7 and 11 share their layout; `runSize` tells them apart.
static int32_t LoadRoadBlob(FILE* file, int32_t size, int32_t runSize, const char* lump, uint8_t** blob,
                            int32_t* blobSize) {
  LumpBody body{file, size};
  int32_t across = 0, down = 0;
  if (!ReadLumpInt32(body, &across) || !ReadLumpInt32(body, &down)) return 0;
  if (MapCellsAcross <= 0 || across != 2 * MapCellsAcross || down != 2 * MapCellsDown) {
    WriteDebugLogF("%s: %d x %d road cells do not make twice the map's %d x %d cells.", lump, across, down,
                   MapCellsAcross, MapCellsDown);
    return 0;
  }
  FreeBlock(*blob);
  *blobSize = 0;
  void* block = nullptr;
  if (!ReadLumpIntoNewBlock(body, body.left, 0, &block)) return 0;
  if (block == nullptr) {
    // Without memory the level has no roads; every query then answers none.
    WriteDebugLogF("%s: no memory for %d bytes.", lump, size - ROAD_LUMP_HEADER);
    return 1;
  }
  if (!CheckRoadBlob(static_cast<uint8_t*>(block), size - ROAD_LUMP_HEADER, runSize, lump)) {
    FreeMemory(block);
    return 0;
  }
  *blob = static_cast<uint8_t*>(block);
  *blobSize = size - ROAD_LUMP_HEADER;
  RoadCellsAcross = across;
  RoadCellsDown = down;
  HalfRoadCellsAcross = across / 2;
  HalfRoadCellsDown = down / 2;
  RoadHalfWidth = across * ROAD_CELL_SIZE / 2;
  RoadHalfDepth = down * ROAD_CELL_SIZE / 2;
  return 1;
}

int32_t LoadRoadCellMap(FILE* file, int32_t size) {
  return LoadRoadBlob(file, size, 4, "LoadRoadCellMap", &RoadCellBlob, &RoadCellBlobSize);
}

int32_t LoadRoadSurfaceMap(FILE* file, int32_t size) {
  return LoadRoadBlob(file, size, 8, "LoadRoadSurfaceMap", &RoadSurfaceBlob, &RoadSurfaceBlobSize);
}

// Walks the records of a ground-surface blob; `visit` gets each id and record.
// False when a record has an id of 0x4000 or more or runs past the blob.
template <typename Visit>
static bool WalkGroundSurfaces(const uint8_t* blob, int32_t size, Visit visit) {
  if (size < 4) return false;
  const int32_t count = ReadInt32At(blob);
  if (count < 0) return false;
  int64_t at = 4;
  for (int32_t i = 0; i < count; ++i) {
    if (at + GROUND_SURFACE_HEADER_SIZE > size) return false;
    const uint16_t id = ReadUint16At(blob + at);
    const int64_t polygons = ReadUint16At(blob + at + 6);
    const int64_t end = at + GROUND_SURFACE_HEADER_SIZE + polygons * GROUND_POLYGON_SIZE;
    if (id >= GROUND_SURFACE_TABLE_SIZE || end > size) return false;
    visit(id, blob + at);
    at = end;
  }
  return true;
}

int32_t LoadGroundSurfaces(FILE* file, int32_t size) {
  LumpBody body{file, size};
  FreeBlock(GroundSurfaceBlob);
  GroundSurfaceBlobSize = 0;
  IndexGroundSurfaces();
  void* block = nullptr;
  if (!ReadLumpIntoNewBlock(body, size, 0, &block)) return 0;
  if (block == nullptr) {
    WriteDebugLogF("LoadGroundSurfaces: no memory for %d bytes.", size);
    return 1;
  }
  if (!WalkGroundSurfaces(static_cast<uint8_t*>(block), size, [](uint16_t, const uint8_t*) {})) {
    WriteDebugLog("LoadGroundSurfaces: a record's id or polygon count does not fit.");
    FreeMemory(block);
    return 0;
  }
  GroundSurfaceBlob = static_cast<uint8_t*>(block);
  GroundSurfaceBlobSize = size;
  IndexGroundSurfaces();
  return 1;
}

void IndexGroundSurfaces() {
  // No entry may outlive the blob it points into.
  std::memset(GroundSurfaceTable, 0, sizeof GroundSurfaceTable);
  if (GroundSurfaceBlob == nullptr) return;
  WalkGroundSurfaces(GroundSurfaceBlob, GroundSurfaceBlobSize,
                     [](uint16_t id, const uint8_t* record) { GroundSurfaceTable[id] = record; });
}

void FreeRoadMapBlobs() {
  FreeBlock(GroundSurfaceBlob);
  FreeBlock(RoadSurfaceBlob);
  FreeBlock(RoadCellBlob);
  GroundSurfaceBlobSize = RoadSurfaceBlobSize = RoadCellBlobSize = 0;
  IndexGroundSurfaces();
}

void ResetRoadMapSize() {
  RoadCellsAcross = RoadCellsDown = 0;
  HalfRoadCellsAcross = HalfRoadCellsDown = 0;
  RoadHalfWidth = RoadHalfDepth = 0;
}

// --- the region slots ------------------------------------------------------------------

void AllocRoadMaps() {
  FreeRoadMaps();
  for (int32_t s = 0; s < ROAD_SLOT_COUNT; ++s) {
    RoadCellMaps[s] = static_cast<uint16_t*>(ALLOC_MEMORY(ROAD_SLOT_ENTRIES * static_cast<int32_t>(sizeof(uint16_t))));
    RoadSurfaceMaps[s] = static_cast<int32_t*>(ALLOC_MEMORY(ROAD_SLOT_ENTRIES * static_cast<int32_t>(sizeof(int32_t))));
  }
}

void FreeRoadMaps() {
  for (int32_t s = 0; s < ROAD_SLOT_COUNT; ++s) {
    FreeBlock(RoadCellMaps[s]);
    FreeBlock(RoadSurfaceMaps[s]);
    RoadSlotRegions[s] = -1;
  }
}

// Expands the region's runs, or fills the map with `none`; 1 when there were runs.
template <typename T>
static int32_t UnpackRoadRuns(const uint8_t* blob, int32_t size, int32_t roadRegion, T* out, T none) {
  const int32_t cells = RegionRoadCells * RegionRoadCells;
  if (out == nullptr || cells <= 0 || cells > ROAD_SLOT_ENTRIES) return 0;
  int32_t at = blob != nullptr && roadRegion >= 0 && roadRegion < RegionCount ? RoadRegionOffset(blob, roadRegion)
                                                                            : NO_ROAD_REGION;
  if (at == NO_ROAD_REGION) {
    for (int32_t i = 0; i < cells; ++i) out[i] = none;
    return 0;
  }
  // The load checked the runs; the bounds stay, so a blob changed since cannot overrun.
  constexpr int32_t half = static_cast<int32_t>(sizeof(T) == 2 ? 2 : 4);
  int32_t filled = 0;
  while (filled < cells && at >= 0 && at <= size - 2 * half) {
    int64_t count = half == 2 ? ReadUint16At(blob + at) : ReadInt32At(blob + at);
    const T value = half == 2 ? static_cast<T>(ReadUint16At(blob + at + 2)) : static_cast<T>(ReadInt32At(blob + at + 4));
    if (count < 0) count = 0;
    if (count > cells - filled) count = cells - filled;
    for (int64_t i = 0; i < count; ++i) out[filled++] = value;
    at += 2 * half;
  }
  for (int32_t i = filled; i < cells; ++i) out[i] = none;
  return 1;
}

int32_t UnpackRoadCellMap(int32_t roadRegion, uint16_t* out) {
  return UnpackRoadRuns<uint16_t>(RoadCellBlob, RoadCellBlobSize, roadRegion, out, ROAD_ID_NONE);
}

int32_t UnpackRoadSurfaceMap(int32_t roadRegion, int32_t* out) {
  return UnpackRoadRuns<int32_t>(RoadSurfaceBlob, RoadSurfaceBlobSize, roadRegion, out, -1);
}

void UnpackRoadMaps(int32_t region, int32_t slot) {
  if (slot < 0 || slot >= ROAD_SLOT_COUNT || RegionsAcross <= 0) return;
  RoadSlotRegions[slot] = region;
  // Road regions count their rows the other way round from the map's.
  const int32_t rx = region % RegionsAcross, rz = region / RegionsAcross;
  const int32_t roadRegion = rx + (RegionsDown - 1 - rz) * RegionsAcross;
  UnpackRoadCellMap(roadRegion, RoadCellMaps[slot]);
  UnpackRoadSurfaceMap(roadRegion, RoadSurfaceMaps[slot]);
}

// --- queries ------------------------------------------------------------------------------

// The slot holding the road cell of (x, z) and the cell's index in it; false
// off the map or when the cell's region is not the one unpacked there.
static bool FindRoadCell(int32_t x, int32_t z, int32_t* slot, int32_t* index) {
  if (RegionRoadCells <= 0 || RegionsAcross <= 0) return false;
  // In 64 bits: a point far outside must not wrap round onto the map.
  const int64_t column = (static_cast<int64_t>(x) + RoadHalfWidth + ROAD_CELL_SIZE / 2) / ROAD_CELL_SIZE;
  const int64_t row = (static_cast<int64_t>(RoadHalfDepth) - z + ROAD_CELL_SIZE / 2) / ROAD_CELL_SIZE;
  if (column < 0 || row < 0 || column >= RoadCellsAcross || row >= RoadCellsDown) return false;
  const int32_t rx = static_cast<int32_t>(column / RegionRoadCells);
  const int32_t rz = RegionsDown - 1 - static_cast<int32_t>(row / RegionRoadCells);
  if (rx >= RegionsAcross || rz < 0) return false;
  const int32_t s = (rx & 1) | ((rz & 1) << 1);
  if (RoadSlotRegions[s] != rz * RegionsAcross + rx) return false;
  *slot = s;
  *index = static_cast<int32_t>((row % RegionRoadCells) * RegionRoadCells + column % RegionRoadCells);
  return true;
}

uint16_t GetRoadIdAt(int32_t x, int32_t z) {
  int32_t slot = 0, index = 0;
  if (!FindRoadCell(x, z, &slot, &index) || RoadCellMaps[slot] == nullptr) return ROAD_ID_NONE;
  return RoadCellMaps[slot][index];
}

int32_t GetRoadSurfaceWordAt(int32_t x, int32_t z) {
  int32_t slot = 0, index = 0;
  if (!FindRoadCell(x, z, &slot, &index) || RoadSurfaceMaps[slot] == nullptr) return 0;
  return RoadSurfaceMaps[slot][index];
}

int32_t GetGroundSurfaceAt(int32_t x, int32_t z) {
  SurfaceHeight = 0;
  const int32_t word = GetRoadSurfaceWordAt(x, z);
  if (word == 0) return 0;
  const uint32_t bits = static_cast<uint32_t>(word);
  SurfaceIndex = static_cast<int16_t>((bits >> 16) & 0x3FF);
  SurfaceHeight = static_cast<int16_t>(bits & 0xFFFF);
  SurfaceDirection = SurfaceDirections[bits >> 30];
  return 1;
}

// --- traffic lights -------------------------------------------------------------------------

// not built yet
void ResetTrafficLights() {}

// not built yet
void UpdateTrafficLights() {}
