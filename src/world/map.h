// The city's cell grid, its regions and visibility, the view cell spans, and
// the scene drawing.
#pragma once

#include <cstdint>

#include "core/mathtypes.h"

// The cells of the 31 x 31 window around the camera cell that lie in the view
// cone for one heading: per row, the first column inside and how many follow.
struct CellSpanRow {
  int16_t start;  // -1: the row has none
  int16_t count;
};
struct CellSpanTable {
  int16_t firstRow;  // -1 when none
  int16_t rowCount;
  CellSpanRow rows[31];
};
static_assert(sizeof(CellSpanTable) == 128);

constexpr int CELL_SPAN_HEADINGS = 256;

extern CellSpanTable FrustumSpans[CELL_SPAN_HEADINGS];  // read from "FRUSTRUM.DAT"
extern CellSpanTable* CurrentCellSpans;                  // the span set in use
extern uint8_t ViewCellMask[31 * 31];                    // cells visible this frame
extern int32_t CameraCell[2];                            // the camera's map-cell x and z
extern int32_t FocusRegion;                              // map region of the focus cell
extern int32_t RegionCount;                              // regions of the loaded level
// Per region, 70 bytes: the first 64 list the region's texture pages (255 ends the list).
extern uint8_t RegionTexturePageSets[1024][70];
extern CellSpanTable* ViewCellSpans;  // the main view's span set (AllocMemory)
extern uint8_t* VisibilityData;       // the level's cell visibility (AllocMemory)
// This frame's deferred water surfaces and blended objects.
extern int32_t WaterObjectCount;
extern int32_t BlendedObjectCount;

// Pass 0 (tick): map cells and the visible-cell mask; 1 (frame): also draws the
// visible world cells.
void DrawMap(int32_t pass);
// Reads "FRUSTRUM.DAT"; -1 when it is missing.
int32_t LoadFrustumTable();
// Rebuilds the main view's span set with DrawDistance as radius.
void BuildViewCellSpans();
// Rebuilds the mirror's span set; clears MirrorEnabled when it has no table.
void BuildMirrorCellSpans(float radius);
// Frees the mirror's span set.
void FreeMirrorCellSpans();
// Level start: region counters, models enabled, the focus region unpacked.
void ResetMapRegions();
// The 3 MB region buffer the map unpacks regions into (AllocMemory), taken
// before the level loads; a free clears the pointer.
constexpr int32_t REGION_BUFFER_SIZE = 0x300000;
extern uint8_t* RegionBuffer;
void AllocRegionBuffer();
void FreeRegionBuffer();
void AllocRoadMaps();
void FreeRoadMaps();
void FreeMapCellTables();
// 1 when the point's map cell lies in the window around the centre cell and
// its byte in the mask is set.
int32_t IsPointInViewCells(const FloatVector& point, const uint8_t* mask, int32_t centreX, int32_t centreZ);
// This frame's deferred water surfaces and blended objects.
void DrawWaterMapObjects();
void DrawBlendedMapObjects();
