// Ground height and surface queries: how high the ground is under a point and
// what it is made of, from the road map's surface words and ground-surface
// records. Heights are in the car physics' axis (y up). A point outside the map
// has the ground at height 0, flat, with full grip.
#pragma once

#include <cstdint>

constexpr int32_t GROUND_GRIP_FULL = 4096;  // normal ground
constexpr int32_t GROUND_GRIP_HALF = 2048;  // water or bumpy ground

// Set by GetGroundContact when the point lies on a bumpy surface with polygons;
// cleared at the start of every contact query.
extern int32_t BumpySurfaceHit;
// + 1 for every contact query that finds water; the physics step clears it
// before its corner pass.
extern int32_t WaterPointCount;

// What a ground-surface index is made of, from the level model of that index:
// water (MODEL_WATER) or bumpy ground such as cobbles (MODEL_BUMPY). An index
// past the level's models, or one without a model, is plain ground.
int32_t IsWaterSurface(int32_t surfaceIndex);
int32_t IsBumpySurface(int32_t surfaceIndex);

// The ground height under (x, z) of the point (x and z truncated; y ignored).
int32_t GetGroundHeight(const float point[3]);
int32_t GetGroundHeightInt(const int32_t point[3]);
// The same through a one-cell cache, untruncated (the car shadow's grid).
float GetGroundHeightCached(const float point[3]);
// Forgets the cached cell (a caller about to walk a new grid).
void ResetGroundHeightCache();
// The contact under or over the point: contact x, z = the point's, contact y =
// the ground; the ground normal in 4.12; returns the grip, GROUND_GRIP_FULL or
// GROUND_GRIP_HALF.
int32_t GetGroundContact(const int32_t point[3], int32_t normal[3], int32_t contact[3]);
