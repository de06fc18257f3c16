/*
 * Binds the shared clipping templates to one plane, the camera-space depth NEAR_PLANE_DEPTH.
 * NearPlane tells which side a depth lies on, and NearClass passes it to DrawPolyClipped along
 * with the choices for lights and shine. The named edge clippers and the routines of each kind are
 * thin wrappers over ClipEdge and DrawPolyClipped.
 */
#include "engine/nearclip.h"

#include "engine/clipkinds.h"
#include "engine/polygons.h"
#include "engine/viewplanes.h"

using namespace clipkinds;

GrVertex ShineVertices[3] = {};

namespace {

struct NearPlane {
  // A vertex exactly on the plane counts as inside; a NaN depth fails the comparison and counts as
  // outside.
  static bool Inside(float z) { return z >= NEAR_PLANE_DEPTH; }
  static float Depth() { return NEAR_PLANE_DEPTH; }
};

// Point lights on every lit textured kind, and the shine pass.
struct NearClass {
  using Plane = NearPlane;
  static constexpr bool pointLights = true;
  static constexpr bool shine = true;
  // Both families get the same static array, so its contents must not be relied on across
  // routines.
  static GrVertex* ShineCopies() { return ShineVertices; }
};

}  // namespace

// The clippers the routines use, by name.
void ClipEdgeNear(const CacheVertex* a, const CacheVertex* b) { ClipEdge<NearPlane, CarryNone>(a, b, nullptr, nullptr); }
void ClipEdgeNearIntensity(const CacheVertex* a, const CacheVertex* b, const float a_intensity[1],
                           const float b_intensity[1]) {
  ClipEdge<NearPlane, CarryIntensity>(a, b, a_intensity, b_intensity);
}
void ClipEdgeNearST(const CacheVertex* a, const CacheVertex* b, const float a_st[2], const float b_st[2]) {
  ClipEdge<NearPlane, CarryST>(a, b, a_st, b_st);
}
void ClipEdgeNearRGB(const CacheVertex* a, const CacheVertex* b, const float a_rgb[3], const float b_rgb[3]) {
  ClipEdge<NearPlane, CarryRGB>(a, b, a_rgb, b_rgb);
}
void ClipEdgeNearRGBST(const CacheVertex* a, const CacheVertex* b, const float a_rgbst[5], const float b_rgbst[5]) {
  ClipEdge<NearPlane, CarryRGBST>(a, b, a_rgbst, b_rgbst);
}
void ClipEdgeNearRGBSTShine(const CacheVertex* a, const CacheVertex* b, const float a_values[7],
                            const float b_values[7]) {
  ClipEdge<NearPlane, CarryRGBSTShine>(a, b, a_values, b_values);
}

// Each kind's routine by name, on both families.
#define NEAR_CLIP_ROUTINES(name, kind)                                                               \
  void name##NearClip(uint8_t blend) { DrawPolyClipped<kind, polykinds::GlideFamily, NearClass>(blend); } \
  void name##NearClipD3D(uint8_t blend) { DrawPolyClipped<kind, polykinds::D3DFamily, NearClass>(blend); }
// Kind 5, for example, yields DrawPolyTexQuadNearClip and DrawPolyTexQuadNearClipD3D.
POLY_KINDS(NEAR_CLIP_ROUTINES)
