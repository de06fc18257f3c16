// Point lights and model lighting.
#pragma once

#include <cstdint>

#include "core/mathtypes.h"

struct Model;

// One dynamic light in camera space.
struct PointLight {
  float x, y, z;
  int32_t radius;
  float r, g, b;          // already scaled by the night level
  float radiusSquared;
  float reciprocalRadiusSquared;
};

// One queued light in world space.
struct WorldLight {
  float x, y, z;
  int32_t radius;
  float r, g, b;
};

constexpr int MAX_POINT_LIGHTS = 20;

extern PointLight PointLights[MAX_POINT_LIGHTS];
extern int32_t PointLightCount;
extern WorldLight QueuedWorldLights[MAX_POINT_LIGHTS];
extern int32_t QueuedWorldLightCount;
extern int32_t ModelLightList[MAX_POINT_LIGHTS];
extern int32_t ModelLightCount;

// The direction in which the directional light travels; (0, 0, -1, 0) at load.
extern FloatVector LightVector;

// LightVector = (x, y, z) normalised. A zero vector keeps the previous direction.
void SetLightDirection(float x, float y, float z);
// LightVector = row 2 of CameraMatrix (CurrentMatrix is left on CameraMatrix).
void SetLightFromCamera();

// Rotations about y by i x step units; built with step 1.
extern FloatMatrix* YRotationTable;

// PointLightCount = 0 (the start of every render frame and of the motel scene).
void ClearPointLights();
// Adds a light at a world position when the list has room, its map cell is
// visible and its sphere is in view (or, with the mirror on, in the mirrored
// view); colour channels 0..255 are scaled by NightLevel. Leaves CurrentMatrix
// on CameraMatrixTransposed.
void AddPointLight(const FloatVector& position, int32_t radius, int32_t r, int32_t g, int32_t b);
// Queues a world light for the next frame when the queue has room.
void AddWorldLight(const FloatVector& position, int32_t radius, int32_t r, int32_t g, int32_t b);
// The lights that reach the model at `origin` (camera space): distance below
// light radius + model radius.
void BuildModelLightList(const FloatVector& origin, const Model* model);
// Frees a table left from an earlier load, then allocates and fills
// YRotationTable with 4096 / step entries; the pointer, or null.
FloatMatrix* BuildYRotationTable(int32_t step);
void FreeYRotationTable();

// The lighting rule for v = light . normal: AmbientLight when v is negative
// (its sign bit set, -0.0 included), else AmbientLight + v, at most 1.0.
float LightIntensity(float dot);
