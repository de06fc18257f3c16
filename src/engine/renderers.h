// The model renderers and the stamped cache of transformed vertices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/mathtypes.h"

struct Model;

// One record per model vertex index; the polygon routines fill and read it.
struct CacheVertex {
  int32_t stamp;            // VertexCacheStamp when last transformed
  float reciprocalDepth;    // ReciprocalTable[(int) camera z]
  float spare;
  float x, y, z;            // model space in; camera or screen space out
  float cameraX, cameraY;   // camera-space x and y before projection
};
static_assert(sizeof(CacheVertex) == 32);
static_assert(offsetof(CacheVertex, x) == 12);
static_assert(offsetof(CacheVertex, cameraX) == 24);

constexpr int VERTEX_CACHE_SIZE = 4096;

extern CacheVertex VertexCache[VERTEX_CACHE_SIZE];
// A record is valid only while its stamp equals this; every renderer bumps it.
extern int32_t VertexCacheStamp;
// -1 from display start; 1 once the car-body renderer set bilinear filtering.
extern int32_t CurrentTexFilterMode;

// The renderers. The position is the model origin in camera space; the clip
// mode is the sphere test's result minus one (0 none, 1 near, 2 far).
void DrawModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip);
void DrawModelAtHeading(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawModelQuarterTurn(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawModelFirstPolygon(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawSeaModel(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawCarBodyModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip,
                      int32_t carSlot, int32_t modelSlot, int32_t dentLevel, float fade);
void DrawGhostModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip);
