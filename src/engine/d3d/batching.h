// Vertex conversion and triangle batching on the Direct3D back end: every
// triangle goes at once into the bucket of its texture page (32 pages and one
// untextured bucket); a flush draws each non-empty bucket with one DrawPrimitive.
#pragma once

#include <cstdint>

#include "engine/glide.h"
#include "platform/ddraw.h"

constexpr int32_t VERTEX_BUCKETS = 33;  // pages 0..31 and the untextured bucket
constexpr int32_t UNTEXTURED_BUCKET = 32;
constexpr int32_t BUCKET_VERTICES = 4096;

extern int32_t BucketCounts[VERTEX_BUCKETS];
extern int32_t CurrentPage;  // the bucket new triangles go to
extern int32_t SavedPage;    // the textured page grColorCombine goes back to
extern float DepthBias;      // 0: none
extern float DepthScale;     // 1.0 at load
extern float DepthScaleTimes64;

void ConvertGlideVertex(const GrVertex* in, D3DTLVERTEX* out);
void ConvertGlideVertexDepthVariant(const GrVertex* in, D3DTLVERTEX* out);
// Draws and empties every non-empty bucket.
void FlushTriangleBatches();
