#include "world/map.h"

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

// not built yet
void AllocRegionBuffer() {}

// not built yet
void FreeRegionBuffer() {}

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
