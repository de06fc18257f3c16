/*
 * Draws the record at PolyCursor through one template per kind and back-end family. Corners come
 * projected from the vertex cache, then get colours and texture coordinates, and DrawOutline turns
 * them into triangles in PolyVertices. The cursor, scratch vertices and blend override are shared
 * globals.
 */
#include "engine/polygons.h"

#include <cmath>
#include <utility>

#include "engine/polykinds.h"
#include "engine/viewplanes.h"

using namespace polykinds;

const uint8_t* PolyCursor = nullptr;
// Zeroed so that the fields a kind never writes stay harmless.
GrVertex PolyVertices[3] = {};
uint8_t BlendModeOverride = 0;

// The type byte indexes the table directly, so it must be below POLY_TYPE_COUNT; a size of 0 would
// leave the cursor where it is.
void SkipPolyRecord(uint8_t) { PolyCursor += PolyRecordSizes[*PolyCursor]; }

namespace {

// The unclipped routine of a kind on a back-end family.
template <uint8_t Kind, class Family>
void DrawPolyUnclipped(uint8_t blend) {
  using K = PolyKind<Kind>;
  const uint8_t* record = PolyCursor;
  // Moved before the early returns, so a rejected polygon still leaves the cursor on the next
  // record. Kind 5 takes 8 + 16 + 32 + 12 = 68 bytes.
  PolyCursor += K::layout.size;

  CacheVertex* v[4] = {};
  for (int c = 0; c < K::corners; c++) v[c] = CurrentCorner<&Family::Project>(RecordVertex(record, c));
  if (ScreenClipNeeded && OffLeftOrTop(K::corners, [&](int c) { return std::pair{v[c]->x, v[c]->y}; })) return;

  GrVertex corner[4] = {};
  for (int c = 0; c < K::corners; c++) {
    GrVertex& g = corner[c];
    g.x = v[c]->x;
    g.y = v[c]->y;
    g.oow = v[c]->reciprocalDepth;
    float rgb[3];
    CornerColour<Kind>(record, c, v[c]->cameraX, v[c]->cameraY, v[c]->z, rgb);
    g.r = rgb[0];
    g.g = rgb[1];
    g.b = rgb[2];
    if constexpr (K::textured) {
      // Glide interpolates s and t already multiplied by 1/w: s 128 at oow 0.25 gives 32.
      g.tmuvtx[0].sow = RecordS<Kind>(record, c) * g.oow;
      g.tmuvtx[0].tow = RecordT<Kind>(record, c) * g.oow;
    }
  }
  if (!SetPolyRenderState<Kind>(record, blend)) return;

  const bool clip = ScreenClipNeeded != 0;
  bool draw = true, queueShine = false;
  if constexpr (K::shine) {
    // Mode 0 draws only, mode 2 queues only the shine, and other values do both.
    draw = ShinePassMode != 2;
    queueShine = ShinePassMode != 0;
  }
  // A triangle as (0, 1, 2); a quad as (0, 2, 1), then (0, 2, 3).
  DrawOutline<Family>(corner, K::corners, clip, draw, [&]([[maybe_unused]] const int* order) {
    if constexpr (K::shine) {
      if (queueShine) {
        // Taken in drawing order to match the PolyVertices slots: a quad's first triangle uses
        // corners 0, 2, 1.
        const int32_t normals[3] = {RecordNormal<Kind>(record, order[0]), RecordNormal<Kind>(record, order[1]),
                                    RecordNormal<Kind>(record, order[2])};
        QueueShineTriangle(normals, clip ? 1 : 0);
      }
    }
  });
}

}  // namespace

// Each kind's routine by name, on both families.
#define UNCLIPPED_ROUTINES(name, kind)                                      \
  void name(uint8_t blend) { DrawPolyUnclipped<kind, GlideFamily>(blend); } \
  void name##D3D(uint8_t blend) { DrawPolyUnclipped<kind, D3DFamily>(blend); }
POLY_KINDS(UNCLIPPED_ROUTINES)
