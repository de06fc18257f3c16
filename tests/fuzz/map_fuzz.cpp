// Fuzz target: the map lump (2) and the visibility lump (14). The first byte
// picks the lump: even bytes feed lump 2 itself; odd ones lump 14 after a
// fixed good map of 4 regions. What loads is unpacked into every slot, every
// cell's chain is walked to its end inside the slot's ranges, and every cell's
// visibility decoded; afterwards nothing is left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/memory.h"
#include "datakit/map.h"
#include "driver/fuzz_support.h"
#include "world/level.h"
#include "world/map.h"
#include "world/roadmap.h"

using fuzz_support::Check;
using fuzz_support::FeedLump;

static datakit::KitMap GoodMap() {
  datakit::KitMapHeader header;
  header.across = 8;
  header.down = 8;
  header.region_size = 4;
  return datakit::BuildMap(header, {{1, 0, 0, 0, 0, 10.0f}, {2, 4000, 0, 4000, 1024, 10.0f}, {3, -9000, 0, 9000, 0, 1.0f, true}});
}

static void CheckUnpacked(bool visibility) {
  for (int32_t slot = 0; slot < MAP_REGION_SLOTS; ++slot) {
    const int32_t region = slot < RegionCount ? slot : RegionCount - 1;
    UnpackRegion(region, slot);
    const int32_t cells = RegionSize * RegionSize;
    for (int32_t c = 0; c < cells; ++c) {
      int32_t steps = 0;
      for (int32_t l = CellFirstLinks[slot * cells + c]; l != -1; l = CellLinks[l].next) {
        Check(l >= slot * REGION_MAX_LINKS && l < (slot + 1) * REGION_MAX_LINKS);
        const int32_t object = CellLinks[l].object;
        Check(object >= 0 && (object < MapObjectCount || (object >= MapObjectCount + slot * REGION_MAX_OBJECTS &&
                                                          object < MapObjectCount + (slot + 1) * REGION_MAX_OBJECTS)));
        Check(++steps <= REGION_MAX_LINKS);
      }
      if (!visibility) continue;
      uint8_t mask[VIEW_MASK_SIZE + 1] = {};
      mask[VIEW_MASK_SIZE] = 0x5A;
      DecodeCellVisibility(region, c, mask);
      for (int32_t i = 0; i < VIEW_MASK_SIZE; ++i) Check(mask[i] <= 1);
      Check(mask[VIEW_MASK_SIZE] == 0x5A);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20) || size == 0) return 0;
  DebugLogEnabled = 0;
  // The buffers a game start takes before the level, once for every run.
  static const bool buffers = (ResetMemoryLog(), AllocRegionBuffer(), AllocRoadMaps(), true);
  (void)buffers;
  ResetMapHeader();
  int32_t loaded = 0;
  if ((data[0] & 1) == 0) {
    loaded = FeedLump(LoadMapHeader, data + 1, size - 1);
  } else {
    const std::vector<uint8_t> map = datakit::MapLumpBody(GoodMap());
    Check(FeedLump(LoadMapHeader, map.data(), map.size()) == 1);
    loaded = FeedLump(LoadVisibilityData, data + 1, size - 1);
    Check(loaded == 1 || loaded == LUMP_DROPPED || loaded == 0);
    Check((VisibilityData == nullptr) == (loaded != 1));
  }
  if (loaded != 0 && RegionCount > 0) CheckUnpacked((data[0] & 1) != 0);
  FreeMapCellTables();
  FreeBlock(VisibilityData);
  for (const MemoryLogEntry& e : MemoryLog) {
    bool kept = e.block == nullptr || e.block == RegionBuffer;
    for (int32_t s = 0; s < ROAD_SLOT_COUNT; ++s) kept = kept || e.block == RoadCellMaps[s] || e.block == RoadSurfaceMaps[s];
    Check(kept);
  }
  return 0;
}

extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  std::vector<uint8_t> map = {0};
  const std::vector<uint8_t> body = datakit::MapLumpBody(GoodMap());
  map.insert(map.end(), body.begin(), body.end());
  add(map.data(), map.size());
  std::vector<uint8_t> window(961, 0);
  for (size_t i = 0; i < window.size(); i += 3) window[i] = 1;
  datakit::KitVisibility regions(4, std::vector<std::vector<uint8_t>>(16));
  regions[1][5] = window;
  regions[3][0] = std::vector<uint8_t>(961, 1);
  std::vector<uint8_t> visibility = {1};
  const std::vector<uint8_t> lump = datakit::VisibilityLumpBody(regions);
  visibility.insert(visibility.end(), lump.begin(), lump.end());
  add(visibility.data(), visibility.size());
}
