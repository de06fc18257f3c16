// The scene drawing: the visible cells' objects, the deferred passes and the
// litter spots.
#include "world/map.h"

MapObject* WaterObjectList[MAP_LIST_SIZE] = {};
MapObject* ShadowObjectList[MAP_LIST_SIZE] = {};
MapObject* BlendObjectList[MAP_LIST_SIZE] = {};
MapObject* LateBlendObjectList[MAP_LIST_SIZE] = {};
MapObject* Palette19ObjectList[PALETTE19_LIST_SIZE] = {};
int32_t WaterObjectCount = 0;
int32_t ShadowObjectCount = 0;
int32_t BlendObjectCount = 0;
int32_t BlendedObjectCount = 0;
int32_t Palette19ObjectCount = 0;
MapObject* LitterSpots[LITTER_SPOT_COUNT] = {};
int32_t LitterSpotCursor = 0;
int32_t LitterCounterDrawn = 0;
int32_t LitterCounterLevel = 0;

// not built yet: the map cells only.
void DrawMap(int32_t pass) {
  if (pass == 0) UpdateMapCells(0);
}

// not built yet
void DrawMapObject(MapObject*) {}

// not built yet
void DrawDeferredMapObject(MapObject*) {}

// not built yet
void DrawWaterMapObjects() {}

// not built yet
void DrawBlendedMapObjects() {}
