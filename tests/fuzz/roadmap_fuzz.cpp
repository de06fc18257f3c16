// Fuzz target: the road map's lumps 7, 11 and 10 after a fixed good map of 4
// regions. The first byte picks the lump (0, 1, 2 for 7, 11, 10). Whatever
// loads is unpacked into every slot and queried all over the map; the ground
// table points only at whole records inside the blob; afterwards nothing is
// left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/memory.h"
#include "datakit/map.h"
#include "driver/fuzz_support.h"
#include "datakit/roadmap.h"
#include "world/level.h"
#include "world/map.h"
#include "world/roadmap.h"

using fuzz_support::Check;
using fuzz_support::FeedLump;

static datakit::KitMapHeader Header() {
  datakit::KitMapHeader header;
  header.across = 4;
  header.down = 4;
  header.region_size = 2;
  return header;
}

static void CheckLoaded() {
  for (int32_t slot = 0; slot < 4; ++slot) UnpackRoadMaps(slot, slot);
  for (int32_t z = -8000; z <= 8000; z += 700)
    for (int32_t x = -8000; x <= 8000; x += 700) {
      GetRoadIdAt(x, z);
      if (GetGroundSurfaceAt(x, z)) Check(SurfaceIndex >= 0 && SurfaceIndex < 1024);
    }
  for (int32_t id = 0; GroundSurfaceBlob != nullptr && id < GROUND_SURFACE_TABLE_SIZE; ++id) {
    const uint8_t* record = GroundSurfaceTable[id];
    if (record == nullptr) continue;
    Check(record >= GroundSurfaceBlob && record + GROUND_SURFACE_HEADER_SIZE <= GroundSurfaceBlob + GroundSurfaceBlobSize);
    const int32_t polygons = record[6] | record[7] << 8;
    Check(record + GROUND_SURFACE_HEADER_SIZE + polygons * GROUND_POLYGON_SIZE <= GroundSurfaceBlob + GroundSurfaceBlobSize);
    Check((record[0] | record[1] << 8) == id);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20) || size == 0) return 0;
  DebugLogEnabled = 0;
  // The buffers a game start takes before the level, and the map, once for every run.
  static const bool buffers = [] {
    ResetMemoryLog();
    AllocRegionBuffer();
    AllocRoadMaps();
    const std::vector<uint8_t> map = datakit::MapLumpBody(datakit::BuildMap(Header(), {}));
    Check(FeedLump(LoadMapHeader, map.data(), map.size()) == 1);
    return true;
  }();
  (void)buffers;
  ResetRoadMapSize();
  int32_t (*const readers[3])(FILE*, int32_t) = {LoadRoadCellMap, LoadRoadSurfaceMap, LoadGroundSurfaces};
  if (FeedLump(readers[data[0] % 3], data + 1, size - 1) == 1) CheckLoaded();
  FreeRoadMapBlobs();
  for (const MemoryLogEntry& e : MemoryLog) {
    bool kept = e.block == nullptr || e.block == RegionBuffer || e.block == MapObjects || e.block == CellLinks ||
                e.block == CellFirstLinks;
    for (int32_t s = 0; s < ROAD_SLOT_COUNT; ++s) kept = kept || e.block == RoadCellMaps[s] || e.block == RoadSurfaceMaps[s];
    Check(kept);
  }
  return 0;
}

extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(4, 4, 2, datakit::SurfaceWord(-8, 2, 1024));
  for (size_t i = 0; i < roads.ids.size(); i += 5) roads.ids[i] = static_cast<uint16_t>(i);
  roads.words[3] = datakit::SurfaceWord(4, 1023, 3072, datakit::kSurfaceImpassable);
  roads.regions_without_words = {2};
  roads.regions_without_ids = {1};
  const std::vector<std::vector<uint8_t>> bodies = {
      datakit::RoadCellLumpBody(roads), datakit::RoadSurfaceLumpBody(roads),
      datakit::GroundSurfacesLumpBody({datakit::RampSurface(2, 40.0f), datakit::RampSurface(0x3FFF, -10.0f)})};
  for (size_t lump = 0; lump < bodies.size(); ++lump) {
    std::vector<uint8_t> seed = {static_cast<uint8_t>(lump)};
    seed.insert(seed.end(), bodies[lump].begin(), bodies[lump].end());
    add(seed.data(), seed.size());
  }
}
