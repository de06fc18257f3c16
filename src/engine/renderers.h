// The model renderers and the stamped cache of transformed vertices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/mathtypes.h"

struct Model;
struct ModelPlane;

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

constexpr int MODEL_PLANE_SLOTS = 4096;
constexpr int MODEL_NORMAL_SLOTS = 2048;
constexpr int SHINE_NORMAL_SLOTS = 256;
constexpr int CAR_BODY_MAX_POLYGONS = 368;

// What a renderer sets for the polygon routines of the model being drawn.
extern const FloatVector* CurrentModelVertices;
extern const ModelPlane* CurrentModelPlanes;
extern uint8_t PlaneVisible[MODEL_PLANE_SLOTS];       // the plane faced the camera at its first polygon
extern float PlaneIntensity[MODEL_PLANE_SLOTS];       // light intensity of a lit plane
extern float NormalIntensity[MODEL_NORMAL_SLOTS];     // light intensity of a lit vertex normal
// Car bodies: the shine colour and the shine texel coordinates (s, t) per vertex normal.
extern float ShineIntensity;
extern uint8_t ShineTexCoords[SHINE_NORMAL_SLOTS][2];

// Per heading: transpose(CameraMatrix x YRotationTable[h]), valid while its
// stamp equals FrameCount3D.
extern FloatMatrix HeadingMatrixCache[4096];
extern int32_t HeadingMatrixStamps[4096];

// The renderers. The model is relocated; the position is the model origin in
// camera space; the clip mode is the sphere test's result minus one (0 none,
// 1 near, anything else far). Each bumps VertexCacheStamp after its model.
// DrawModelQuarterTurn takes only the headings 0, 1024, 2048 and 3072 and the
// matrices CacheQuarterTurnMatrices made this frame; DrawSeaModel rewrites the
// colour and texture coordinates of the model's first polygon.
void DrawModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip);
void DrawModelAtHeading(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawModelQuarterTurn(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawModelFirstPolygon(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawSeaModel(Model* model, int32_t heading, const FloatVector& position, uint8_t clip);
void DrawCarBodyModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip,
                      int32_t carSlot, int32_t modelSlot, int32_t dentLevel, float fade);
void DrawGhostModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip);
