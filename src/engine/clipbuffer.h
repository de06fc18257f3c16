// The clip buffer the near-clip and far-clip polygon routines share: the
// outline of the polygon being clipped, as the edge clippers append it.
#pragma once

#include <cstdint>

// One vertex of a clipped outline. A clipper writes x, y, z and the values it
// carries; the other fields keep what an earlier polygon left there and are
// not read for this one.
struct ClipVertex {
  float x, y, z;         // camera space; z is the plane's own depth at a crossing
  float s, t;            // texel coordinates
  float intensity;       // light intensity (lit gouraud kinds)
  float r, g, b;         // colour, 0..255
  float shineS, shineT;  // texel coordinates of the shine pass
};
static_assert(sizeof(ClipVertex) == 44);

// A triangle or a convex, planar quad cut by one plane has at most five
// vertices; a quad that is not convex or not planar can cross the plane four
// times and have six. The clippers never write past the sixth.
constexpr int32_t CLIP_VERTEX_CAPACITY = 6;

extern ClipVertex ClipVertices[CLIP_VERTEX_CAPACITY];
extern int32_t ClipVertexCount;      // records appended since the last reset
extern ClipVertex* ClipVertexWrite;  // the next free record

// Empties the buffer; every clipping routine starts its polygon with it.
void ResetClipBuffer();
