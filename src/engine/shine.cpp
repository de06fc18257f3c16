/*
 * Collects copies of textured triangles in a fixed array during drawing, then draws them together
 * as an additive pass over the picture. The count and the write pointer move together, so a reset
 * must set both. Drawing does not empty the queue: without a reset, the same triangles are drawn
 * again.
 */
#include "engine/shine.h"

#include "car/carmodels.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "shell/entry.h"
#include "world/textures.h"

ShineTriangle ShineTriangles[SHINE_TRIANGLE_CAPACITY] = {};
int32_t ShineTriangleCount = 0;
ShineTriangle* ShineTriangleWrite = ShineTriangles;
uint8_t ShinePassMode = 1;

void ResetShineTriangles() {
  ShineTriangleCount = 0;
  ShineTriangleWrite = ShineTriangles;
}

void AddShineTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, int32_t clip) {
  // Many shiny cars in one pass can queue more than the queue holds: the rest
  // get no glint this frame.
  if (ShineTriangleWrite >= ShineTriangles + SHINE_TRIANGLE_CAPACITY) return;
  ShineTriangle& t = *ShineTriangleWrite++;
  t.clip = clip;
  // Whole vertices are copied, so the caller may reuse its own before the queue is drawn.
  t.vertices[0] = *a;
  t.vertices[1] = *b;
  t.vertices[2] = *c;
  ShineTriangleCount++;
}

int32_t IsCarShineAreaUsable() {
  // The shine window is half the area each way: below 2 texels it is empty.
  return CarShineArea != nullptr && CarShineArea->width >= 2 && CarShineArea->height >= 2 ? 1 : 0;
}

void DrawShineTriangles() {
  if (ShineTriangleCount == 0 || !IsCarShineAreaUsable()) return;
  SelectColorCombine(COLOR_COMBINE_TEXTURE);
  if (!BindTexturePage(CarShineArea->page)) return;
  // Source and destination both count in full, so the glint adds to the colour underneath; the
  // cached mode must change together with the call.
  if (CurrentBlendMode != 3) {
    GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
    CurrentBlendMode = 3;
  }
  const bool glide = GlideBackEnd() != 0;
  // The write pointer serves as read cursor: with 3 queued it ends at record 3, where the next
  // append belongs.
  ShineTriangleWrite = ShineTriangles;
  for (int32_t i = 0; i < ShineTriangleCount; i++, ShineTriangleWrite++) {
    const GrVertex* v = ShineTriangleWrite->vertices;
    if (glide) {
      if (ShineTriangleWrite->clip)
        GlideTable.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
      else
        GlideTable.grDrawTriangle(&v[0], &v[1], &v[2]);
    } else {
      if (ShineTriangleWrite->clip)
        GlideTable.DrawClippedTriangleDepthVariant(&v[0], &v[1], &v[2]);
      else
        GlideTable.DrawTriangleDepthVariant(&v[0], &v[1], &v[2]);
    }
  }
}
