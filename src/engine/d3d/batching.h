// Vertex conversion and triangle batching on the Direct3D back end: every
// triangle goes at once into the bucket of its texture page (32 pages and one
// untextured bucket); a flush draws each non-empty bucket with one DrawPrimitive.
#pragma once

#include <cstdint>

#include "engine/glide.h"
#include "platform/display/ddraw.h"

constexpr int32_t VERTEX_BUCKETS = 33;  // pages 0..31 and the untextured bucket
constexpr int32_t UNTEXTURED_BUCKET = 32;
constexpr int32_t BUCKET_VERTICES = 4096;

extern D3DTLVERTEX VertexBuckets[VERTEX_BUCKETS][BUCKET_VERTICES];
extern int32_t BucketCounts[VERTEX_BUCKETS];  // vertices in each bucket; three make a triangle
extern int32_t CurrentPage;  // the bucket new triangles go to
extern int32_t SavedPage;    // the textured page grColorCombine goes back to
extern float DepthBias;      // 0: none
extern float DepthScale;     // 1.0 at load
extern float DepthScaleTimes64;

// Glide vertex to Direct3D vertex: sz = 1 - 64 oow, or with a bias
// 1 - 64 s / (s / oow + bias); colour clamped to 0..255 a channel, alpha 0;
// tu, tv the texel coordinates over 256.
void ConvertGlideVertex(const GrVertex* in, D3DTLVERTEX* out);
// The same with the variant's biased depth 1 - 64 s / (oow + bias).
void ConvertGlideVertexDepthVariant(const GrVertex* in, D3DTLVERTEX* out);
// Draws and empties every non-empty bucket, in page order, untextured last.
void FlushTriangleBatches();
// Empties every bucket without drawing (the window is going away).
void DiscardTriangleBatches();

// Tests: sees every primitive this back end hands to the device, just before
// it goes (the bound texture and stage states are the device's at that moment).
using D3DDrawHook = void (*)(D3DPRIMITIVETYPE type, const D3DTLVERTEX* vertices, uint32_t count);
void SetD3DDrawHook(D3DDrawHook hook);
