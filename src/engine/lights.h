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

// Rotations about y by i x step units; built with step 1.
extern FloatMatrix* YRotationTable;

void ClearPointLights();
void AddPointLight(const FloatVector& position, int32_t radius, int32_t r, int32_t g, int32_t b);
void AddWorldLight(const FloatVector& position, int32_t radius, int32_t r, int32_t g, int32_t b);
void BuildModelLightList(const FloatVector& origin, const Model* model);
// Allocates and fills YRotationTable; the pointer, or null.
FloatMatrix* BuildYRotationTable(int32_t step);
void FreeYRotationTable();
