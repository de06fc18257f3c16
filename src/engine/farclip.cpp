#include "engine/farclip.h"

#include "engine/clipkinds.h"
#include "engine/polygons.h"
#include "engine/screen3d.h"

using namespace clipkinds;

namespace {

// The draw distance is read per edge: the mirror pass sets its own.
struct FarPlane {
  static bool Inside(float z) { return z <= DrawDistance; }
  static float Depth() { return DrawDistance; }
};

// No point lights on the one-colour lit textured kinds, and no shine pass.
struct FarClass {
  using Plane = FarPlane;
  static constexpr bool pointLights = false;
  static constexpr bool shine = false;
};

}  // namespace

// The clippers the routines use, by name.
void ClipEdgeFar(const CacheVertex* a, const CacheVertex* b) { ClipEdge<FarPlane, CarryNone>(a, b, nullptr, nullptr); }
void ClipEdgeFarST(const CacheVertex* a, const CacheVertex* b, const float a_st[2], const float b_st[2]) {
  ClipEdge<FarPlane, CarryST>(a, b, a_st, b_st);
}
void ClipEdgeFarRGBST(const CacheVertex* a, const CacheVertex* b, const float a_rgbst[5], const float b_rgbst[5]) {
  ClipEdge<FarPlane, CarryRGBST>(a, b, a_rgbst, b_rgbst);
}

// Each drawn kind's routine by name, on both families.
#define FAR_CLIP_ROUTINES(name, kind)                                                                    \
  void name##FarClip(uint8_t blend) { DrawPolyClipped<kind, polykinds::GlideFamily, FarClass>(blend); } \
  void name##FarClipD3D(uint8_t blend) { DrawPolyClipped<kind, polykinds::D3DFamily, FarClass>(blend); }
POLY_FAR_DRAWN_KINDS(FAR_CLIP_ROUTINES)
