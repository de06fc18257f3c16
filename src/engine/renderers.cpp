#include "engine/renderers.h"

// not built yet
CacheVertex VertexCache[VERTEX_CACHE_SIZE] = {};
int32_t VertexCacheStamp = 0;
int32_t CurrentTexFilterMode = -1;

// not built yet
void DrawModel(const Model*, const FloatMatrix&, const FloatVector&, uint8_t) {}

// not built yet
void DrawModelAtHeading(const Model*, int32_t, const FloatVector&, uint8_t) {}

// not built yet
void DrawModelQuarterTurn(const Model*, int32_t, const FloatVector&, uint8_t) {}

// not built yet
void DrawModelFirstPolygon(const Model*, int32_t, const FloatVector&, uint8_t) {}

// not built yet
void DrawSeaModel(const Model*, int32_t, const FloatVector&, uint8_t) {}

// not built yet
void DrawCarBodyModel(const Model*, const FloatMatrix&, const FloatVector&, uint8_t, int32_t, int32_t, int32_t,
                      float) {}

// not built yet
void DrawGhostModel(const Model*, const FloatMatrix&, const FloatVector&, uint8_t) {}
