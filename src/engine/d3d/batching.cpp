#include "engine/d3d/batching.h"

#include "engine/d3d/d3dglide.h"

int32_t BucketCounts[VERTEX_BUCKETS] = {};
int32_t CurrentPage = 0;
int32_t SavedPage = 0;
float DepthBias = 0.0f;
float DepthScale = 1.0f;
float DepthScaleTimes64 = 64.0f;

void SetDepthScale(float scale) {
  DepthScale = scale;
  DepthScaleTimes64 = 64.0f * scale;
}

void ConvertGlideVertex(const GrVertex*, D3DTLVERTEX* out) {
  // not built yet
  *out = D3DTLVERTEX{};
}

void ConvertGlideVertexDepthVariant(const GrVertex*, D3DTLVERTEX* out) {
  // not built yet
  *out = D3DTLVERTEX{};
}

void FlushTriangleBatches() {
  // not built yet
}

namespace d3d {

void grDepthBiasLevel(FxI16) {
  // not built yet
}

void grDrawTriangle(const GrVertex*, const GrVertex*, const GrVertex*) {
  // not built yet
}

void guDrawTriangleWithClip(const GrVertex*, const GrVertex*, const GrVertex*) {
  // not built yet
}

void grDrawPolygonVertexList(int, const GrVertex[]) {
  // not built yet
}

void grDrawLine(const GrVertex*, const GrVertex*) {
  // not built yet
}

void DrawLineDepthVariant(const GrVertex*, const GrVertex*) {
  // not built yet
}

void DrawVertexListDepthVariant(int, const GrVertex[]) {
  // not built yet
}

void DrawTriangleDepthVariant(const GrVertex*, const GrVertex*, const GrVertex*) {
  // not built yet
}

void DrawClippedTriangleDepthVariant(const GrVertex*, const GrVertex*, const GrVertex*) {
  // not built yet
}

}  // namespace d3d
