// The vertex-cache transforms the polygon routines call once per model vertex:
// a model-space point through CurrentMatrix and the current translation
// (core/fastmaths.h) into camera space, and on to the screen through the
// reciprocal table and the view's centres (engine/screen3d.h).
#pragma once

struct CacheVertex;  // engine/renderers.h

// Each transform takes a record whose x, y, z hold a model-space point p and
// stamps it with VertexCacheStamp.
// x, y, z = p.M + T (camera space).
void TransformCacheVertex(CacheVertex* v);
// p.M + T, camera x/y kept, z = depth, reciprocal depth, x/y = screen position
// snapped to 1/8 pixel through the snap centres (the Glide path).
void TransformProjectCacheVertex(CacheVertex* v);
// As TransformProjectCacheVertex around the plain screen centres, unsnapped (the
// Direct3D path).
void TransformProjectCacheVertexUnbiased(CacheVertex* v);
// x, y, z = M.p + T.
void TransformCacheVertexTransposed(CacheVertex* v);
// M.p + T, projected as TransformProjectCacheVertex; camera x/y not stored.
void TransformProjectCacheVertexTransposed(CacheVertex* v);

// Projection of a record whose x, y, z hold a camera-space point: reciprocal
// depth, camera x/y kept, x/y = screen position snapped through the snap centres.
// The stamp is not written.
void ProjectCacheVertex(CacheVertex* v);
