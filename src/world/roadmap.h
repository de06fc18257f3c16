// The road map, junctions and traffic lights.
//
// Beside the drawing grid the city has a grid of road cells of 1500 units,
// twice as fine: each cell names the road segment or junction it belongs to
// (the road-id map, lump 7) and carries a surface word (lump 11): its ground
// surface, height and direction. Both maps are stored packed per region and
// unpacked into the four region slots together with their map region, so
// every query is a few divisions and one table read.
#pragma once

#include <cstdint>
#include <cstdio>

// Level lumps kept whole (AllocMemory): the ground surfaces, the packed road
// surface words and the packed road-cell maps.
extern uint8_t* GroundSurfaceBlob;
extern uint8_t* RoadSurfaceBlob;
extern uint8_t* RoadCellBlob;
extern int32_t GroundSurfaceBlobSize, RoadSurfaceBlobSize, RoadCellBlobSize;  // bytes of each

// The road map's size in road cells (twice the map's cells), half of it, and
// half its width and depth in world units: road column = (x + RoadHalfWidth +
// 750) / 1500, row = (RoadHalfDepth - z + 750) / 1500 (truncating division).
extern int32_t RoadCellsAcross, RoadCellsDown;
extern int32_t HalfRoadCellsAcross, HalfRoadCellsDown;
extern int32_t RoadHalfWidth;
extern int32_t RoadHalfDepth;
// Road cells a region side (2 x the map's region size; set by the map header)
// and its reciprocal.
extern int32_t RegionRoadCells;
extern float RegionRoadCellsReciprocal;

constexpr int32_t ROAD_CELL_SIZE = 1500;
constexpr int32_t ROAD_SLOT_COUNT = 4;
constexpr int32_t ROAD_SLOT_CELLS = 120;  // the most road cells a region side

// Road ids.
constexpr uint16_t ROAD_ID_JUNCTION = 0x4000;  // + the junction's number; below it a road segment
constexpr uint16_t ROAD_ID_PAVEMENT = 0x8000;
constexpr uint16_t ROAD_ID_NONE = 0xFFFF;

// The region slots' maps (AllocMemory, ROAD_SLOT_CELLS squared entries each,
// RegionRoadCells a row) and the map region each holds (-1: none).
extern uint16_t* RoadCellMaps[ROAD_SLOT_COUNT];
extern int32_t* RoadSurfaceMaps[ROAD_SLOT_COUNT];
extern int32_t RoadSlotRegions[ROAD_SLOT_COUNT];

// A ground-surface record of lump 10: uint16 id, two uint16, uint16 polygon
// count n, then n polygons of GROUND_POLYGON_SIZE bytes: eight int32 (the
// corners' cell-local x, z pairs: four for a quad, three for a triangle), the
// plane as floats A, N, B, D (height offset A x + B z - D; (A, N, B) the
// normal) and an int32 corner count (4 = quad, otherwise a triangle).
constexpr int32_t GROUND_SURFACE_TABLE_SIZE = 0x4000;
constexpr int32_t GROUND_SURFACE_HEADER_SIZE = 8;
constexpr int32_t GROUND_POLYGON_SIZE = 52;
// The records by surface id (pointers into GroundSurfaceBlob); null where a
// surface has none.
extern const uint8_t* GroundSurfaceTable[GROUND_SURFACE_TABLE_SIZE];

// What GetGroundSurfaceAt found: the ground-surface index (10 bits), the
// height (the surface word's low 16 bits, signed) and the direction 0, 1024,
// 2048 or 3072.
extern int16_t SurfaceIndex;
extern int16_t SurfaceHeight;
extern int32_t SurfaceDirection;
// The direction of a surface word's bits 30-31.
extern const int32_t SurfaceDirections[4];

// The lump readers (7, 11, 10): 1, or 0 when the body is broken. The road
// maps must match the map header read before them: twice its cells across and
// down, an offset for every region inside the blob, and runs that fill each
// region exactly.
int32_t LoadRoadCellMap(FILE* file, int32_t size);
int32_t LoadRoadSurfaceMap(FILE* file, int32_t size);
int32_t LoadGroundSurfaces(FILE* file, int32_t size);
// Fills GroundSurfaceTable from GroundSurfaceBlob (cleared first; a record
// with an id of 0x4000 or more, or one running past the blob, ends the walk).
void IndexGroundSurfaces();
// Frees the three blobs and empties GroundSurfaceTable.
void FreeRoadMapBlobs();
// Forgets the sizes of the last level's road map (a new level's walk).
void ResetRoadMapSize();

// The eight slot buffers; alloc also marks all four slots empty (giving back
// buffers still held). The free clears the pointers and empties the slots.
void AllocRoadMaps();
void FreeRoadMaps();
// Expands a road region's runs into `out` (RegionRoadCells squared entries):
// 1, or 0 when the region has no map (all ROAD_ID_NONE, or all -1).
int32_t UnpackRoadCellMap(int32_t roadRegion, uint16_t* out);
int32_t UnpackRoadSurfaceMap(int32_t roadRegion, int32_t* out);
// Unpacks both maps of map region `region` into slot `slot` and records it.
void UnpackRoadMaps(int32_t region, int32_t slot);

// Queries on integer world x, z. A cell off the map, or one whose region is
// not unpacked in its slot, has no road and no surface.
uint16_t GetRoadIdAt(int32_t x, int32_t z);        // ROAD_ID_NONE for none
int32_t GetRoadSurfaceWordAt(int32_t x, int32_t z);  // 0 for none
// 1 when the road cell of (x, z) has a surface word, and sets SurfaceIndex,
// SurfaceHeight and SurfaceDirection; 0 outside the map or for an empty cell
// (SurfaceHeight is set to 0 first).
int32_t GetGroundSurfaceAt(int32_t x, int32_t z);

// Traffic-light phases 1 and 3, timer 300 ticks.
void ResetTrafficLights();
// Per tick: advances the phases when the timer runs out.
void UpdateTrafficLights();
