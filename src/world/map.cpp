#include "world/map.h"

#include "core/memory.h"

// not built yet
CellSpanTable FrustumSpans[CELL_SPAN_HEADINGS] = {};
CellSpanTable* CurrentCellSpans = nullptr;
uint8_t ViewCellMask[31 * 31] = {};
int32_t CameraCell[2] = {};
int32_t FocusRegion = 0;
int32_t RegionCount = 0;
uint8_t RegionTexturePageSets[1024][70] = {};
CellSpanTable* ViewCellSpans = nullptr;
uint8_t* VisibilityData = nullptr;
uint8_t* RegionBuffer = nullptr;
int32_t WaterObjectCount = 0;
int32_t BlendedObjectCount = 0;

// not built yet
void DrawMap(int32_t) {}

// not built yet
int32_t LoadFrustumTable() { return -1; }

// not built yet
void BuildViewCellSpans() {}

// not built yet
void BuildMirrorCellSpans(float) {}

// not built yet
void FreeMirrorCellSpans() {}

// not built yet
void ResetMapRegions() {}

void AllocRegionBuffer() {
  // A load that follows another without a game end gets a fresh buffer, not a second one.
  FreeRegionBuffer();
  RegionBuffer = static_cast<uint8_t*>(ALLOC_MEMORY(REGION_BUFFER_SIZE));
}

void FreeRegionBuffer() { FreeBlock(RegionBuffer); }

// not built yet
void AllocRoadMaps() {}

// not built yet
void FreeRoadMaps() {}

// not built yet
void FreeMapCellTables() {}

// not built yet: every cell counts as visible, so that lights can be added.
int32_t IsPointInViewCells(const FloatVector&, const uint8_t*, int32_t, int32_t) { return 1; }

// not built yet
void DrawWaterMapObjects() {}

// not built yet
void DrawBlendedMapObjects() {}
