// The map grid: the map header and placed objects of lump 2, the region
// blocks and the four region slots they are unpacked into, the camera and
// focus cells, and the cell visibility of lump 14.
#include "world/map.h"

#include <cstring>

#include "camera/camera.h"
#include "camera/flyby.h"
#include "camera/replays.h"
#include "car/cars.h"
#include "core/bytes.h"
#include "core/debuglog.h"
#include "core/maths.h"
#include "core/memory.h"
#include "engine/lights.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "mission/mscript.h"
#include "shell/gamestart.h"
#include "world/daynight.h"
#include "world/level.h"
#include "world/models.h"
#include "world/roadmap.h"
#include "world/textures.h"
#include "world/weather.h"

// Keeps the map as packed region blocks in one buffer and unpacks up to four of them, those around
// the focus, into fixed slots where chains of links lead from a cell to its objects. LoadMapHeader
// checks and stores the blocks at load and needs AllocRegionBuffer to have run before it.
// UpdateMapCells(0) then finds the camera and focus cells and unpacks neighbours as the focus
// nears a region's edge. A slot follows from the parity of the region's column and row, so
// adjoining regions never share one. Visibility is separate: a compressed stream per cell is
// decoded into a mask of the window around it.
int32_t MapCellsAcross = 0, MapCellsDown = 0;
int32_t MapCellSize = 0;
int32_t RegionCount = 0;
int32_t RegionSize = 0;
int32_t RegionsAcross = 0, RegionsDown = 0;
int32_t HalfCellsAcross = 0, HalfCellsDown = 0;
int32_t MapHalfWidth = 0, MapHalfDepth = 0;
int32_t ViewHalfCells = VIEW_HALF_CELLS, ViewWidthCells = VIEW_WINDOW_CELLS,
        ViewCellCount = VIEW_WINDOW_CELLS * VIEW_WINDOW_CELLS;

int32_t MapObjectCount = 0;
// The placed objects of the header come first, MapObjectCount of them, then one share of
// REGION_MAX_OBJECTS for each slot. Link values count through this whole array.
MapObject* MapObjects = nullptr;
CellObjectLink* CellLinks = nullptr;
// First link of each cell, slot after slot, RegionSize * RegionSize entries apiece; -1 ends a
// chain here and in CellLinks.
int32_t* CellFirstLinks = nullptr;

uint8_t* RegionBuffer = nullptr;
// Byte offsets into RegionBuffer, not pointers. Blocks differ in size, so a region's block is
// found through this table alone.
int32_t RegionBlocks[MAP_MAX_REGIONS] = {};
int32_t RegionBufferUsed = 0;
// The region unpacked in each slot, -1 for none. A slot's tables may be read for a region only
// while its number stands here.
int32_t RegionSlots[MAP_REGION_SLOTS] = {-1, -1, -1, -1};

MapCellRecord CameraCellRecord = {0, 0, -1, 0, 0, 0, 0, 0};
MapCellRecord FocusCellRecord = {0, 0, -1, 0, 0, 0, 0, 0};
int32_t CameraCell[2] = {};
int32_t FocusRegion = 0;
uint8_t RegionTexturePageSets[1024][70] = {};

uint8_t* VisibilityData = nullptr;
int32_t VisibilityDataSize = 0;
uint8_t ViewCellMask[VIEW_MASK_SIZE] = {};

// Fixed at compile time, which holds because LoadMapHeader refuses a map whose cell size is not
// MAP_CELL_SIZE.
static constexpr float CELL_SCALE = 1.0f / static_cast<float>(MAP_CELL_SIZE);  // the 3D layer's constant
static constexpr int32_t NEIGHBOUR_EDGE_CELLS = 20;
static constexpr int32_t VISIBILITY_TABLE = 16;  // 16 unread bytes, then the region offsets
static constexpr uint32_t VISIBILITY_OFFSET_MASK = 0x3FFFFFFF;
static constexpr int32_t TRAINING_MODE_OWN_CAR = 2;

// These readers go byte by byte because a cell map of odd length leaves what follows it in a block
// unaligned.
static int32_t ReadInt32At(const uint8_t* at) { return static_cast<int32_t>(GetLittleEndian32(at)); }
static uint16_t ReadUint16At(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
static float ReadFloatAt(const uint8_t* at) {
  const uint32_t bits = GetLittleEndian32(at);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// --- buffers ------------------------------------------------------------------------

void AllocRegionBuffer() {
  // A load that follows another without a game end gets a fresh buffer, not a second one.
  FreeRegionBuffer();
  RegionBuffer = static_cast<uint8_t*>(ALLOC_MEMORY(REGION_BUFFER_SIZE));
}

// A failed level load does not come here: FreeLevelLumpBlocks frees the cell tables but leaves
// this buffer in place for the next attempt.
void FreeRegionBuffer() {
  FreeBlock(RegionBuffer);
  RegionBufferUsed = 0;
}

// Takes all three tables or none. RegionSize and MapObjectCount must already be those of the new
// map, as both set the sizes.
int32_t AllocMapCellTables() {
  FreeMapCellTables();
  CellFirstLinks = static_cast<int32_t*>(ALLOC_MEMORY(MAP_REGION_SLOTS * RegionSize * RegionSize * 4));
  MapObjects = static_cast<MapObject*>(
      ALLOC_MEMORY((MapObjectCount + MAP_REGION_SLOTS * REGION_MAX_OBJECTS) * static_cast<int32_t>(sizeof(MapObject))));
  CellLinks = static_cast<CellObjectLink*>(
      ALLOC_MEMORY(MAP_REGION_SLOTS * REGION_MAX_LINKS * static_cast<int32_t>(sizeof(CellObjectLink))));
  if (CellFirstLinks == nullptr || MapObjects == nullptr || CellLinks == nullptr) {
    FreeMapCellTables();
    return 0;
  }
  // Cells of a slot that has not been filled yet must read as empty, not as links to whatever the
  // block held.
  for (int32_t i = 0; i < MAP_REGION_SLOTS * RegionSize * RegionSize; ++i) CellFirstLinks[i] = -1;
  return 1;
}

void FreeMapCellTables() {
  FreeBlock(CellFirstLinks);
  FreeBlock(MapObjects);
  FreeBlock(CellLinks);
  // With the tables gone no region counts as resident, so GetResidentCellSlot answers -1 until a
  // region is unpacked again.
  for (int32_t& region : RegionSlots) region = -1;
}

// Runs before the lumps are walked. With RegionCount and RegionSize at 0, a visibility lump that
// came ahead of the map header would be dropped instead of being checked against the last level's
// grid, and GetMapCellRecord puts each point in region -1. It frees nothing.
void ResetMapHeader() {
  MapCellsAcross = MapCellsDown = MapCellSize = 0;
  RegionCount = RegionSize = RegionsAcross = RegionsDown = 0;
  HalfCellsAcross = HalfCellsDown = MapHalfWidth = MapHalfDepth = 0;
  MapObjectCount = 0;
  RegionBufferUsed = 0;
  RegionRoadCells = 0;
  RegionRoadCellsReciprocal = 0.0f;
  CameraCellRecord.region = FocusCellRecord.region = -1;
}

// --- lump 2 -----------------------------------------------------------------------------

// A region block as it lies in the region buffer.
struct RegionBlockView {
  const uint8_t* links;  // n links of 4 bytes
  int32_t linkCount;
  const uint8_t* cellMap;  // m bytes, the kind first
  int32_t cellMapSize;
  const uint8_t* objects;  // k records of 20 bytes
  int32_t objectCount;
};

// Finds the three parts by stepping over each count and its data. It checks nothing itself, so the
// counts must have passed ReadRegionBlock first. The pointers lead into RegionBuffer and end with
// it.
static RegionBlockView ViewRegionBlock(const uint8_t* block) {
  RegionBlockView v{};
  v.linkCount = ReadInt32At(block);
  v.links = block + 4;
  v.cellMapSize = ReadInt32At(v.links + 4 * v.linkCount);
  v.cellMap = v.links + 4 * v.linkCount + 4;
  v.objectCount = ReadInt32At(v.cellMap + v.cellMapSize);
  v.objects = v.cellMap + v.cellMapSize + 4;
  return v;
}

// Calls visit(cell, value) for every cell of the region's cell map in order,
// with MAP_NO_LINK for an empty cell. False for an unknown kind or a map that
// runs past its bytes or its cells.
template <typename Visit>
static bool WalkCellMap(const RegionBlockView& v, Visit visit) {
  const int32_t cells = RegionSize * RegionSize;
  if (v.cellMapSize < 1) return false;
  const uint8_t* map = v.cellMap;
  const int32_t size = v.cellMapSize;
  switch (map[0]) {
    case 0:
      // An empty region: the kind byte is the whole map, and the visitor still gets each cell so
      // that old entries of a slot are overwritten.
      for (int32_t c = 0; c < cells; ++c) visit(c, MAP_NO_LINK);
      return true;
    case 1:
      if (size < 1 + 2 * cells) return false;
      for (int32_t c = 0; c < cells; ++c) visit(c, ReadUint16At(map + 1 + 2 * c));
      return true;
    // Groups of 16 cells: a mask, highest bit first, then one value for each set bit. A mask of
    // 0x8001 followed by 5 and 9 gives cell 0 the value 5, cells 1 to 14 no link and cell 15 the
    // value 9.
    case 2: {
      int32_t at = 1, c = 0;
      while (c < cells) {
        if (at + 2 > size) return false;
        const uint16_t mask = ReadUint16At(map + at);
        at += 2;
        for (int32_t bit = 0; bit < 16; ++bit) {
          const bool set = (mask & (0x8000u >> bit)) != 0;
          // The last group may be partly used. With 100 cells the seventh group covers cells 96 to
          // 111, and its last 12 bits must be clear.
          if (c >= cells) {
            if (set) return false;  // a group reaching past the region
            continue;
          }
          uint16_t value = MAP_NO_LINK;
          if (set) {
            if (at + 2 > size) return false;
            value = ReadUint16At(map + at);
            at += 2;
          }
          visit(c++, value);
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// Every index of a block points where it may, and no cell's chain loops: the
// drawer and the collisions walk the chains every frame.
static bool CheckRegionBlock(const RegionBlockView& v, int32_t region) {
  // Link targets are checked before any chain is walked, since the walk below uses them as indexes
  // without a test. Object numbers from MapObjectCount upward mean the region's own objects.
  for (int32_t i = 0; i < v.linkCount; ++i) {
    const uint16_t object = ReadUint16At(v.links + 4 * i);
    const uint16_t next = ReadUint16At(v.links + 4 * i + 2);
    if (object >= MapObjectCount + v.objectCount || (next != MAP_NO_LINK && next >= v.linkCount)) {
      WriteDebugLogF("LoadMapHeader: region %d link %d points outside its region.", region, i);
      return false;
    }
  }
  // 0 not seen, 1 on the chain being walked, 2 known to end.
  static uint8_t state[REGION_MAX_LINKS];
  std::memset(state, 0, sizeof state);
  bool good = true;
  const bool known = WalkCellMap(v, [&](int32_t, uint16_t first) {
    if (first == MAP_NO_LINK) return;
    if (first >= v.linkCount) {
      good = false;
      return;
    }
    // Walks until the chain ends or meets a link seen before. For 3 -> 7 -> 3 the walk returns to
    // 3 while it is still marked 1, which is a loop; meeting a link marked 2 is fine, as two cells
    // may share a tail.
    int32_t at = first;
    while (at != MAP_NO_LINK && state[at] == 0) {
      state[at] = 1;
      at = ReadUint16At(v.links + 4 * at + 2);
    }
    if (at != MAP_NO_LINK && state[at] == 1) good = false;  // came back onto its own chain
    // Marks the links just walked as finished, so a later chain stops at them and each link is
    // followed once however many cells lead to it.
    for (int32_t i = first; i != MAP_NO_LINK && state[i] == 1; i = ReadUint16At(v.links + 4 * i + 2)) state[i] = 2;
  });
  if (!known || !good) {
    WriteDebugLogF("LoadMapHeader: region %d has a broken cell map or a looping chain.", region);
    return false;
  }
  return true;
}

// Reads one region block into the region buffer.
static bool ReadRegionBlock(LumpBody& body, int32_t region) {
  uint8_t* const block = RegionBuffer + RegionBufferUsed;
  int32_t left = REGION_BUFFER_SIZE - RegionBufferUsed;
  uint8_t* at = block;
  // Each read is held to both the room left in the region buffer and the bytes left in the lump.
  auto take = [&](int32_t bytes) {
    if (bytes < 0 || bytes > left || !ReadLumpBytes(body, at, bytes)) return false;
    at += bytes;
    left -= bytes;
    return true;
  };
  // Reads a count, then that many items. The limit is tested before the multiplication and the
  // read, and these limits are also the slot shares that UnpackRegion fills without checking
  // again.
  auto count = [&](int32_t limit, int32_t each) {
    if (!take(4)) return false;
    const int32_t n = ReadInt32At(at - 4);
    return n >= 0 && n <= limit && take(n * each);
  };
  if (!count(REGION_MAX_LINKS, 4) || !count(REGION_BUFFER_SIZE, 1) || !count(REGION_MAX_OBJECTS, PLACED_OBJECT_SIZE)) {
    WriteDebugLogF("LoadMapHeader: region %d's block does not fit (counts, the lump or the %d-byte buffer).", region,
                   REGION_BUFFER_SIZE);
    return false;
  }
  if (!CheckRegionBlock(ViewRegionBlock(block), region)) return false;
  // The block is entered and its bytes claimed only after it passed the checks; until then
  // RegionBufferUsed still points at its start.
  RegionBlocks[region] = RegionBufferUsed;
  RegionBufferUsed += static_cast<int32_t>(at - block);
  return true;
}

// The day and night light sets from the header's light, and the active one.
static void SetLevelLight(const float direction[3], float ambient) {
  // The sets below copy LightVector rather than the direction passed in, so this call has to come
  // first.
  SetLightDirection(direction[0], direction[1], direction[2]);
  DayLightSet = {LightVector, ambient};
  // A NightBrightness of 0 leaves a fifth of the day's ambient light; 18 gives 0.2 + 36 / 45 =
  // 1.0, the same as by day.
  NightLightSet = {LightVector, ambient * (0.2f + 2.0f * static_cast<float>(NightBrightness) / 45.0f)};
  const LightSet* active = &DayLightSet;
  // Dawn starts from the night light and dusk from the day light, since each sequence begins in
  // the state it is leaving. Dawn and dusk take precedence over NightActive.
  if (DawnActive) active = &NightLightSet;
  else if (DuskActive) active = &DayLightSet;
  else if (NightActive) active = &NightLightSet;
  LightVector = active->direction;
  AmbientLight = active->ambient;
  // Rain dims plain daylight alone, and just the active values: DayLightSet keeps the full light.
  if (!DawnActive && !DuskActive && !NightActive && RainActive) {
    AmbientLight *= 0.5f;
    LightVector.x *= 0.45f;
    LightVector.y *= 0.45f;
    LightVector.z *= 0.45f;
  }
  if (DawnActive || DuskActive) DawnDuskCounter = 0;
  // Reads LightVector and AmbientLight, so it must follow the last change to either, the rain's
  // included.
  ComputeAxisLighting();
}

// The header's numbers are checked before any global is set. A later failure returns 0 with the
// tables partly filled, and LoadLevel then frees them through FreeLevelLumpBlocks.
int32_t LoadMapHeader(FILE* file, int32_t size) {
  LumpBody body{file, size};
  uint8_t h[MAP_HEADER_SIZE];
  if (!ReadLumpBytes(body, h, MAP_HEADER_SIZE)) return 0;
  const int32_t across = ReadInt32At(h), down = ReadInt32At(h + 4), cellSize = ReadInt32At(h + 8);
  const int32_t regions = ReadInt32At(h + 12), regionSize = ReadInt32At(h + 16);
  // The region count must match the whole regions that fit. A map of 250 x 130 cells with regions
  // of 50 needs 5 * 2 = 10; the last 30 rows belong to no region. The 64-bit product keeps damaged
  // sizes from overflowing.
  if (cellSize != MAP_CELL_SIZE || regionSize <= 0 || regionSize > MAP_MAX_REGION_SIZE || across <= 0 || down <= 0 ||
      regions < 1 || regions > MAP_MAX_REGIONS ||
      static_cast<int64_t>(across / regionSize) * (down / regionSize) != regions) {
    WriteDebugLogF("LoadMapHeader: %d x %d cells of %d in %d regions of %d do not make a map.", across, down, cellSize,
                   regions, regionSize);
    return 0;
  }
  if (RegionBuffer == nullptr) {
    WriteDebugLog("LoadMapHeader: no region buffer.");
    return 0;
  }
  MapCellsAcross = across;
  MapCellsDown = down;
  MapCellSize = cellSize;
  RegionCount = regions;
  RegionSize = regionSize;
  ViewHalfCells = 45000 / cellSize;
  // Odd, so the window has a centre cell with ViewHalfCells on either side.
  ViewWidthCells = 2 * ViewHalfCells + 1;
  ViewCellCount = ViewWidthCells * ViewWidthCells;
  HalfCellsAcross = across / 2;
  HalfCellsDown = down / 2;
  MapHalfWidth = HalfCellsAcross * cellSize;
  MapHalfDepth = HalfCellsDown * cellSize;
  RegionsAcross = across / regionSize;
  RegionsDown = down / regionSize;
  RegionRoadCells = cellSize / ROAD_CELL_SIZE * regionSize;
  RegionRoadCellsReciprocal = 1.0f / static_cast<float>(RegionRoadCells);

  const float light[3] = {ReadFloatAt(h + 32), ReadFloatAt(h + 36), ReadFloatAt(h + 40)};
  SetLevelLight(light, ReadFloatAt(h + 28));

  int32_t statics = 0;
  // Dividing the remaining bytes by the record size bounds the count before memory is asked for,
  // so a damaged count cannot cause a huge allocation.
  if (!ReadLumpInt32(body, &statics) || statics < 0 || statics > body.left / PLACED_OBJECT_SIZE) return 0;
  // Must be set before the tables are taken and the regions read: it sizes MapObjects, and in the
  // links it separates the header's objects from a region's own.
  MapObjectCount = statics;
  if (!AllocMapCellTables()) {
    WriteDebugLogF("LoadMapHeader: no memory for the cell tables of %d objects.", statics);
    return 0;
  }
  for (int32_t i = 0; i < statics; ++i) {
    uint8_t r[PLACED_OBJECT_SIZE];
    if (!ReadLumpBytes(body, r, PLACED_OBJECT_SIZE)) return 0;
    MapObject& o = MapObjects[i];
    // The model is in bytes 2 and 3 here, whereas a region's own objects have it in bytes 0 and 1
    // together with a flag bit.
    o = {0, ReadUint16At(r + 2), ReadFloatAt(r + 4), ReadFloatAt(r + 8), ReadFloatAt(r + 12), 1.0f, ReadInt32At(r + 16), 0};
  }
  RegionBufferUsed = 0;
  for (int32_t region = 0; region < RegionCount; ++region)
    if (!ReadRegionBlock(body, region)) return 0;
  return 1;
}

// --- grid places -----------------------------------------------------------------------

MapCellRecord GetMapCellRecord(float x, float z) {
  MapCellRecord r{};
  r.cellX = TruncateFloatToInt((static_cast<float>(MapHalfWidth) + x) * CELL_SCALE);
  r.cellZ = TruncateFloatToInt((static_cast<float>(MapHalfDepth) + z) * CELL_SCALE);
  r.region = -1;
  if (RegionSize <= 0 || r.cellX < 0 || r.cellZ < 0 || r.cellX >= MapCellsAcross || r.cellZ >= MapCellsDown) return r;
  r.regionX = r.cellX / RegionSize;
  r.regionZ = r.cellZ / RegionSize;
  r.innerX = r.cellX % RegionSize;
  r.innerZ = r.cellZ % RegionSize;
  // Bit 0 is the column's parity and bit 1 the row's. Regions (3,2), (4,2), (3,3) and (4,3) take
  // slots 1, 0, 3 and 2, so any 2 x 2 group fits at once.
  r.slot = (r.regionX & 1) | ((r.regionZ & 1) << 1);
  // Cells beyond the last whole region belong to none.
  if (r.regionX < RegionsAcross && r.regionZ < RegionsDown) r.region = r.regionZ * RegionsAcross + r.regionX;
  return r;
}

int32_t GetResidentCellSlot(int32_t cellX, int32_t cellZ) {
  if (RegionSize <= 0 || cellX < 0 || cellZ < 0 || cellX >= MapCellsAcross || cellZ >= MapCellsDown) return -1;
  const int32_t rx = cellX / RegionSize, rz = cellZ / RegionSize;
  if (rx >= RegionsAcross || rz >= RegionsDown) return -1;
  const int32_t slot = (rx & 1) | ((rz & 1) << 1);
  // Regions two columns or rows apart share a slot, so the slot number alone proves nothing; it
  // must hold this very region.
  return RegionSlots[slot] == rz * RegionsAcross + rx ? slot : -1;
}

// --- regions ---------------------------------------------------------------------------

void UnpackRegion(int32_t region, int32_t slot) {
  if (region < 0 || region >= RegionCount || slot < 0 || slot >= MAP_REGION_SLOTS) return;
  if (RegionBuffer == nullptr || CellLinks == nullptr || CellFirstLinks == nullptr || MapObjects == nullptr) return;
  RegionSlots[slot] = region;
  const RegionBlockView v = ViewRegionBlock(RegionBuffer + RegionBlocks[region]);
  CellObjectLink* links = CellLinks + slot * REGION_MAX_LINKS;
  for (int32_t i = 0; i < v.linkCount; ++i) {
    const int32_t object = ReadUint16At(v.links + 4 * i);
    const uint16_t next = ReadUint16At(v.links + 4 * i + 2);
    // Objects of the header keep their number; the region's own move to the slot's share. With
    // MapObjectCount 100, object 103 in slot 2 becomes 103 + 2 * REGION_MAX_OBJECTS, the fourth
    // object of that share.
    links[i].object = object >= MapObjectCount ? object + slot * REGION_MAX_OBJECTS : object;
    links[i].next = next == MAP_NO_LINK ? -1 : next + slot * REGION_MAX_LINKS;
  }
  int32_t* first = CellFirstLinks + slot * RegionSize * RegionSize;
  // The result can be ignored: CheckRegionBlock ran the same walk over this block at load.
  WalkCellMap(v, [&](int32_t cell, uint16_t value) {
    first[cell] = value == MAP_NO_LINK ? -1 : value + slot * REGION_MAX_LINKS;
  });
  MapObject* objects = MapObjects + MapObjectCount + slot * REGION_MAX_OBJECTS;
  for (int32_t i = 0; i < v.objectCount; ++i) {
    const uint8_t* r = v.objects + PLACED_OBJECT_SIZE * i;
    // The top bit is a flag and the rest the model: 0x8005 is model 5 with the flag set.
    const uint16_t model = ReadUint16At(r);
    // A stamp other than this frame's: the object is drawn in the next frame.
    objects[i] = {FrameCount3D - 1, model & 0x7FFF, ReadFloatAt(r + 4), ReadFloatAt(r + 8), ReadFloatAt(r + 12), 1.0f,
                  static_cast<int16_t>(ReadUint16At(r + 16)), (model & 0x8000) ? 1 : 0};
  }
  UnpackRoadMaps(region, slot);
}

static bool IsRegionResident(int32_t region) {
  for (int32_t r : RegionSlots)
    if (r == region) return true;
  return false;
}

// Unpacks ahead of the focus, not the region it stands in, which normally came in earlier as a
// neighbour. After a jump to a distant region ReloadMapRegions is needed.
void UnpackNeighbourRegions() {
  const MapCellRecord& f = FocusCellRecord;
  if (f.region < 0) return;
  int32_t nx = -1, nz = -1;
  // With a RegionSize of 64, innerX from 0 to 19 asks for the column before and 45 to 63 for the
  // one after; at the map's border there is none to ask for.
  if (f.innerX < NEIGHBOUR_EDGE_CELLS && f.regionX > 0) nx = f.regionX - 1;
  else if (f.innerX > RegionSize - NEIGHBOUR_EDGE_CELLS && f.regionX + 1 < RegionsAcross) nx = f.regionX + 1;
  if (f.innerZ < NEIGHBOUR_EDGE_CELLS && f.regionZ > 0) nz = f.regionZ - 1;
  else if (f.innerZ > RegionSize - NEIGHBOUR_EDGE_CELLS && f.regionZ + 1 < RegionsDown) nz = f.regionZ + 1;
  // The neighbour in x, the one in z, and the diagonal one when both are near. From region (3,2)
  // near its low x and high z edges these are (2,2), (3,3) and (2,3), in slots 0, 3 and 2, while
  // the focus keeps slot 1.
  const int32_t wanted[3][2] = {{nx, nx >= 0 ? f.regionZ : -1}, {nz >= 0 ? f.regionX : -1, nz}, {nx, nx >= 0 ? nz : -1}};
  for (const auto& w : wanted) {
    if (w[0] < 0 || w[1] < 0) continue;
    const int32_t region = w[1] * RegionsAcross + w[0];
    // Skipping resident regions avoids unpacking the same blocks again for as long as the focus
    // stays near the edge.
    if (!IsRegionResident(region)) UnpackRegion(region, (w[0] & 1) | ((w[1] & 1) << 1));
  }
}

// Where the focus is: the camera in the motel and during a fly-by, else the
// player's car, or the chase leader while a chase plays back.
static void GetFocusPosition(float* x, float* z) {
  if (MotelMode || FlyByActive) {
    *x = CameraPosition.x;
    *z = CameraPosition.z;
    return;
  }
  int32_t slot = 0;
  // The training mode in which the player drives his own car keeps the focus on slot 0 even during
  // playback.
  if (ChasePlayback && !(TrainingRun && TrainingModeNumber == TRAINING_MODE_OWN_CAR)) slot = CHASE_LEADER_SLOT;
  *x = static_cast<float>(Cars[slot].worldPos[0]);
  *z = static_cast<float>(Cars[slot].worldPos[2]);
}

// Two separate jobs: mode 0 places the camera and focus and brings in neighbours, any other mode
// just updates the texture cache.
void UpdateMapCells(int32_t mode) {
  if (mode != 0) {
    UpdateTextureCache();
    return;
  }
  CameraCellRecord = GetMapCellRecord(CameraPosition.x, CameraPosition.z);
  CameraCell[0] = CameraCellRecord.cellX;
  CameraCell[1] = CameraCellRecord.cellZ;
  if (MotelMode) {
    FocusCellRecord = CameraCellRecord;
  } else {
    float x = 0.0f, z = 0.0f;
    GetFocusPosition(&x, &z);
    FocusCellRecord = GetMapCellRecord(x, z);
  }
  FocusRegion = FocusCellRecord.region;
  UnpackNeighbourRegions();
}

void ReloadMapRegions() {
  // Forgetting the slots first makes UnpackNeighbourRegions unpack regions that were already in,
  // so their objects start afresh.
  for (int32_t& region : RegionSlots) region = -1;
  for (int32_t& region : RoadSlotRegions) region = -1;
  UnpackRegion(FocusCellRecord.region, FocusCellRecord.slot);
  UnpackNeighbourRegions();
}

void ResetMapRegions() {
  LitterSpotCursor = 0;
  LitterCounterDrawn = 0;
  LitterCounterLevel = 0;
  TexturePageRamUsed = 0;
  for (int32_t& enabled : ModelEnabled) enabled = 1;
  // Mode 0 comes first because ReloadMapRegions takes the region and slot from FocusCellRecord,
  // which it sets.
  UpdateMapCells(0);
  UpdateMapCells(1);
  ReloadMapRegions();
}

// --- visibility ------------------------------------------------------------------------------

int32_t LoadVisibilityData(FILE* file, int32_t size) {
  LumpBody body{file, size};
  FreeBlock(VisibilityData);
  VisibilityDataSize = 0;
  void* block = nullptr;
  if (!ReadLumpIntoNewBlock(body, size, 0, &block)) return 0;
  if (block == nullptr) {
    WriteDebugLogF("LoadVisibilityData: no memory for %d bytes: every cell sees all.", size);
    // Lack of memory is not a fault of the level: without the data, decoding reports the full
    // window visible and the load goes on.
    return 1;
  }
  const auto* blob = static_cast<const uint8_t*>(block);
  const int64_t cells = static_cast<int64_t>(RegionSize) * RegionSize;
  bool good = RegionCount > 0 && size >= VISIBILITY_TABLE + 4 * static_cast<int64_t>(RegionCount);
  for (int32_t r = 0; good && r < RegionCount; ++r) {
    // Table offsets count from the start of the blob, while the streams in a table count from that
    // table. An offset of 0 stands for a cell that sees everything.
    const int64_t table = ReadInt32At(blob + VISIBILITY_TABLE + 4 * r);
    if (table < 0 || table + 4 * cells > size) {
      good = false;
      break;
    }
    for (int64_t c = 0; c < cells && good; ++c) {
      const int64_t stream = GetLittleEndian32(blob + table + 4 * c) & VISIBILITY_OFFSET_MASK;
      // Just the start of a stream is checked here; DecodeCellVisibility guards against one that
      // runs over the end.
      if (stream != 0 && table + stream >= size) good = false;
    }
  }
  if (!good) {
    WriteDebugLog("LoadVisibilityData: the offsets do not fit the map: every cell sees all.");
    FreeMemory(block);
    return LUMP_DROPPED;
  }
  VisibilityData = static_cast<uint8_t*>(block);
  VisibilityDataSize = size;
  return 1;
}

void SetAllCellsVisible(uint8_t* mask) { std::memset(mask, 1, static_cast<size_t>(ViewCellCount)); }

void DecodeCellVisibility(int32_t region, int32_t cellInRegion, uint8_t* mask) {
  if (VisibilityData == nullptr || region < 0 || region >= RegionCount || cellInRegion < 0 ||
      cellInRegion >= RegionSize * RegionSize) {
    SetAllCellsVisible(mask);
    return;
  }
  const int64_t table = ReadInt32At(VisibilityData + VISIBILITY_TABLE + 4 * region);
  const int64_t offset = GetLittleEndian32(VisibilityData + table + 4 * cellInRegion) & VISIBILITY_OFFSET_MASK;
  if (offset == 0) {
    SetAllCellsVisible(mask);
    return;
  }
  // One more than the cell count when that is no multiple of 8, so 49 cells write 50 entries, and
  // the caller's mask needs that room.
  const int32_t length = ViewCellCount + (ViewCellCount % 8 != 0 ? 1 : 0);
  const uint8_t* at = VisibilityData + table + offset;
  const uint8_t* const end = VisibilityData + VisibilityDataSize;
  // The stream alternates a count of wholly visible groups of 8 with a count of literal bytes,
  // lowest bit first. The bytes 2, 1, 5 give 16 visible cells, then 1, 0, 1 and five zeros. Hidden
  // cells come from literal bytes alone.
  int32_t n = 0;
  // A stream cut short by the blob's end leaves the rest of the window visible.
  while (n < length && at < end) {
    // Runs are clipped to the mask.
    for (int32_t i = 8 * *at++; i > 0 && n < length; --i) mask[n++] = 1;
    if (n >= length || at >= end) break;
    for (int32_t k = *at++; k > 0 && at < end; --k) {
      const uint8_t bits = *at++;
      for (int32_t b = 0; b < 8 && n < length; ++b) mask[n++] = (bits >> b) & 1;
    }
  }
  while (n < length) mask[n++] = 1;
}

void GetCellVisibilityAt(const FloatVector& point, uint8_t* mask, int32_t* cellX, int32_t* cellZ) {
  const MapCellRecord r = GetMapCellRecord(point.x, point.z);
  *cellX = r.cellX;
  *cellZ = r.cellZ;
  // A point outside the regions passes region -1, and the mask comes back fully visible.
  DecodeCellVisibility(r.region, r.innerZ * RegionSize + r.innerX, mask);
}

static int32_t IsWindowCellSet(int32_t dx, int32_t dz, const uint8_t* mask) {
  if (dx < -VIEW_HALF_CELLS || dx > VIEW_HALF_CELLS || dz < -VIEW_HALF_CELLS || dz > VIEW_HALF_CELLS) return 0;
  // The mask is stored row by row in z, starting from the lowest x and z; dx = dz = 0 is its
  // middle entry.
  return mask[(dz + VIEW_HALF_CELLS) * VIEW_WINDOW_CELLS + dx + VIEW_HALF_CELLS] != 0 ? 1 : 0;
}

// The centre must be the cell the mask was decoded for, as GetCellVisibilityAt returns it; with
// another centre the answers are shifted.
int32_t IsPointInViewCells(const FloatVector& point, const uint8_t* mask, int32_t centreX, int32_t centreZ) {
  const int32_t cx = TruncateFloatToInt((static_cast<float>(MapHalfWidth) + point.x) * CELL_SCALE);
  const int32_t cz = TruncateFloatToInt((static_cast<float>(MapHalfDepth) + point.z) * CELL_SCALE);
  return IsWindowCellSet(cx - centreX, cz - centreZ, mask);
}

int32_t IsCellInViewCells(int32_t cellIndex, const uint8_t* mask, int32_t centreX, int32_t centreZ) {
  // Guards the division below while no map is loaded.
  if (MapCellsAcross <= 0) return 0;
  // Undoes WorldToCellIndex: with 100 cells across, index 1234 is cell 34 of row 12.
  return IsWindowCellSet(cellIndex % MapCellsAcross - centreX, cellIndex / MapCellsAcross - centreZ, mask);
}

// Meaningful for points on the map only, because GetMapCellRecord does not clamp the cell it
// returns.
int32_t WorldToCellIndex(const FloatVector& point) {
  const MapCellRecord r = GetMapCellRecord(point.x, point.z);
  return r.cellZ * MapCellsAcross + r.cellX;
}
