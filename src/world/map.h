// The city's cell grid, its regions and visibility, the view cell spans, and
// the scene drawing.
//
// The city is a grid of 3000-unit map cells. Everything placed in it (a
// MapObject: a model at a position and heading) is reached through the cells:
// each cell holds a chain of links to the objects that touch it. Cells are
// grouped into square regions, kept packed per region (lump 2) and unpacked
// into one of four region slots, by parity, when the focus comes near. Per
// cell the level also stores which cells of the 31 x 31 window around it can
// be seen from it (lump 14). map.cpp owns the grid, the regions and the
// visibility; cellspans.cpp the view cones of FRUSTRUM.DAT; scene.cpp the
// drawing of the visible cells.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/mathtypes.h"

// --- the grid and its regions ----------------------------------------------------

constexpr int32_t MAP_CELL_SIZE = 3000;
constexpr int32_t MAP_HEADER_SIZE = 44;
constexpr int32_t MAP_MAX_REGIONS = 1024;
constexpr int32_t MAP_MAX_REGION_SIZE = 60;  // so a region's road maps fit their 120 x 120 slots
constexpr int32_t MAP_REGION_SLOTS = 4;
constexpr int32_t REGION_MAX_LINKS = 20480;
constexpr int32_t REGION_MAX_OBJECTS = 8192;
constexpr int32_t PLACED_OBJECT_SIZE = 20;  // a static or region object in the lump
constexpr uint16_t MAP_NO_LINK = 0xFFFF;
constexpr int32_t VIEW_WINDOW_CELLS = 31;                // the window around the camera cell
constexpr int32_t VIEW_HALF_CELLS = 15;
constexpr int32_t VIEW_MASK_SIZE = 962;                  // 31 x 31 and a spare byte

// One thing placed in the city.
struct MapObject {
  int32_t frameStamp;  // FrameCount3D of the frame that last handled it
  int32_t model;       // ModelTable index
  float x, y, z;
  float w;             // 1.0
  int32_t heading;     // 12-bit angle; low 10 bits 0: a right angle
  int32_t hidden;      // non-zero: never drawn
};

struct CellObjectLink {
  int32_t object;  // MapObjects index
  int32_t next;    // CellLinks index, -1 ends the chain
};

// The header's values and what follows from them.
extern int32_t MapCellsAcross, MapCellsDown;
extern int32_t MapCellSize;
extern int32_t RegionCount;  // regions of the loaded level
extern int32_t RegionSize;   // cells a region side
extern int32_t RegionsAcross, RegionsDown;
extern int32_t HalfCellsAcross, HalfCellsDown;
extern int32_t MapHalfWidth, MapHalfDepth;  // world units
extern int32_t ViewHalfCells, ViewWidthCells, ViewCellCount;  // 15, 31, 961

// MapObjectCount static objects, then REGION_MAX_OBJECTS for each slot s from
// MapObjectCount + s x REGION_MAX_OBJECTS (AllocMemory).
extern int32_t MapObjectCount;
extern MapObject* MapObjects;
// REGION_MAX_LINKS links for each slot s from s x REGION_MAX_LINKS (AllocMemory).
extern CellObjectLink* CellLinks;
// The first link of each cell of each slot, at slot x RegionSize squared +
// cell-in-region; -1 an empty cell (AllocMemory).
extern int32_t* CellFirstLinks;

// The 3 MB region buffer the packed region blocks are kept in (AllocMemory),
// taken before the level loads; a free clears the pointer.
constexpr int32_t REGION_BUFFER_SIZE = 0x300000;
extern uint8_t* RegionBuffer;
// Where each region's block starts in RegionBuffer; the blocks are checked on load.
extern int32_t RegionBlocks[MAP_MAX_REGIONS];
extern int32_t RegionBufferUsed;
// The region resident in each slot, -1 none. Slot of a region = (region x & 1)
// | ((region z & 1) << 1): the 2 x 2 regions around any point never share one.
extern int32_t RegionSlots[MAP_REGION_SLOTS];

// A point's place on the grid.
struct MapCellRecord {
  int32_t cellX, cellZ;
  int32_t region;              // -1 when the cell lies off the map
  int32_t regionX, regionZ;
  int32_t innerX, innerZ;      // the cell inside its region
  int32_t slot;
};
// Recomputed only by the tick's UpdateMapCells(0) and the level-start resets.
extern MapCellRecord CameraCellRecord;
extern MapCellRecord FocusCellRecord;
extern int32_t CameraCell[2];  // CameraCellRecord's cell x and z
extern int32_t FocusRegion;    // FocusCellRecord's region: the texture cache's page set

// Per region, 70 bytes: the first 64 list the region's texture pages (255 ends the list).
extern uint8_t RegionTexturePageSets[1024][70];

// The level's cell visibility, lump 14 kept whole (AllocMemory); null: every
// cell sees its whole window.
extern uint8_t* VisibilityData;
extern int32_t VisibilityDataSize;
// The window cells visible this tick (1) or not (0), at (dz + 15) x 31 + dx + 15.
extern uint8_t ViewCellMask[VIEW_MASK_SIZE];

// The lump readers (2, 14): 1, or 0 when the body is broken. Lump 14 that
// does not fit its map is dropped (every cell then sees all) with the
// level-data box: LUMP_DROPPED.
int32_t LoadMapHeader(FILE* file, int32_t size);
int32_t LoadVisibilityData(FILE* file, int32_t size);
// Forgets the last level's header (the start of a level's walk).
void ResetMapHeader();

void AllocRegionBuffer();
void FreeRegionBuffer();
// The cell tables, objects and links; the free clears each pointer.
int32_t AllocMapCellTables();
void FreeMapCellTables();

// The grid place of a world point (x, z of drawing space).
MapCellRecord GetMapCellRecord(float x, float z);
// The slot a cell's region is resident in, or -1 (off the map, or not resident).
int32_t GetResidentCellSlot(int32_t cellX, int32_t cellZ);

// Fills slot `slot` from region `region`'s block (nothing for a region off the map).
void UnpackRegion(int32_t region, int32_t slot);
// Unpacks the regions within 20 cells of the focus cell that are not resident.
void UnpackNeighbourRegions();
// 0: recomputes the camera and focus records and unpacks neighbours; 1: asks
// the texture cache for the focus region's page set.
void UpdateMapCells(int32_t mode);
// Level start: litter and region counters, every model enabled, the slots
// emptied and the focus region and its neighbours unpacked.
void ResetMapRegions();
// Empties the slots and unpacks again (the mission's RESETMAP).
void ReloadMapRegions();

// One byte per window cell of the cell's visibility into `mask`.
void DecodeCellVisibility(int32_t region, int32_t cellInRegion, uint8_t* mask);
void SetAllCellsVisible(uint8_t* mask);
// The point's cell (out), and that cell's visibility decoded into `mask`.
void GetCellVisibilityAt(const FloatVector& point, uint8_t* mask, int32_t* cellX, int32_t* cellZ);
// 1 when the point's map cell lies in the window around the centre cell and
// its byte in the mask is set.
int32_t IsPointInViewCells(const FloatVector& point, const uint8_t* mask, int32_t centreX, int32_t centreZ);
int32_t IsCellInViewCells(int32_t cellIndex, const uint8_t* mask, int32_t centreX, int32_t centreZ);
int32_t WorldToCellIndex(const FloatVector& point);

// --- view cell spans (cellspans.cpp) ----------------------------------------------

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
constexpr int32_t FRUSTUM_FILE_SIZE = 4 + CELL_SPAN_HEADINGS * 128;  // 32772

extern CellSpanTable FrustumSpans[CELL_SPAN_HEADINGS];  // read from "FRUSTRUM.DAT"
extern CellSpanTable* CurrentCellSpans;                  // the span set in use
extern CellSpanTable* ViewCellSpans;    // the main view's span set (AllocMemory)
extern CellSpanTable* MirrorCellSpans;  // the mirror's span set (AllocMemory)
extern int32_t MirrorSpansReady;

// Reads "FRUSTRUM.DAT"; -1 when it is missing (the sets stay as they were)
// or damaged (the level-data box, and the same).
int32_t LoadFrustumTable();
// Rebuilds the main view's span set with DrawDistance as radius.
void BuildViewCellSpans();
// Rebuilds the mirror's span set; clears MirrorEnabled when it has no table.
void BuildMirrorCellSpans(float radius);
// Frees the mirror's span set.
void FreeMirrorCellSpans();
// A 31 x 31 byte mask as a span record: per row the first set cell and the
// set cells from there to the row's end.
void CompressCellSpans(CellSpanTable* record, const uint8_t* mask);
// The span set's records checked: rows and columns inside the window.
bool IsCellSpanTableValid(const CellSpanTable& record);

// --- scene drawing (scene.cpp) ----------------------------------------------------

constexpr int32_t MAP_LIST_SIZE = 1024;
constexpr int32_t PALETTE19_LIST_SIZE = 512;
constexpr int32_t LITTER_SPOT_COUNT = 16;

// This frame's deferred objects, rebuilt by every drawing DrawMap.
extern MapObject* WaterObjectList[MAP_LIST_SIZE];
extern MapObject* ShadowObjectList[MAP_LIST_SIZE];
extern MapObject* BlendObjectList[MAP_LIST_SIZE];
extern MapObject* LateBlendObjectList[MAP_LIST_SIZE];
extern MapObject* Palette19ObjectList[PALETTE19_LIST_SIZE];
extern int32_t WaterObjectCount;     // WaterObjectList
extern int32_t ShadowObjectCount;
extern int32_t BlendObjectCount;
extern int32_t BlendedObjectCount;   // LateBlendObjectList
extern int32_t Palette19ObjectCount;

// Objects the ambient litter spawns at: filled while drawing, read by
// SpawnAmbientLitter. Presentation only: nothing of the simulation reads them.
extern MapObject* LitterSpots[LITTER_SPOT_COUNT];
extern int32_t LitterSpotCursor;
extern int32_t LitterCounterDrawn;  // draw flag 0x4000 with kind 0x2000; reset by every DrawMap
extern int32_t LitterCounterLevel;  // draw flag 0x0400 with kind 0x0080; reset by ResetMapRegions

// Pass 0 (tick): the map cells and the visible-cell mask; 1 (frame and
// mirror): the texture set, then the visible world cells drawn.
void DrawMap(int32_t pass);
// The renderer's clip mode for a sphere test's result (1 inside, 2 across the
// near plane, 3 across the far plane): 0, 1, and 2 only for a model taller
// than 199 units (shorter ones are not worth the far clip).
uint8_t GetMapObjectClipMode(int32_t seen, int32_t boundingHeight);
// One object now, or one of a deferred list.
void DrawMapObject(MapObject* object);
void DrawDeferredMapObject(MapObject* object);
// This frame's deferred water surfaces and late blended objects.
void DrawWaterMapObjects();
void DrawBlendedMapObjects();
