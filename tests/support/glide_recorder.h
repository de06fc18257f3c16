// A recording GlideTable for the drawing tests (header only, so that the
// draw2d, fonts and engine test programs all use it): the state and draw calls
// of the 2D drawers and the polygon routines are kept in order with their
// arguments and vertices, and the frame-buffer lock hands out memory the test
// fills.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/screen3d.h"
#include "shell/entry.h"
#include "world/textures.h"

namespace draw2d_test {

struct GlideCall {
  std::string name;
  std::vector<int64_t> args;
  std::vector<GrVertex> vertices;
};

struct GlideRecorder {
  std::vector<GlideCall> calls;
  // What grLfbLock hands out.
  std::vector<uint8_t> lock_memory;
  uint32_t lock_stride = 0;
  bool lock_fails = false;
  int locks = 0, unlocks = 0;
};

inline GlideRecorder& Recorder() {
  static GlideRecorder recorder;
  return recorder;
}

inline void Record(const char* name, std::vector<int64_t> args, std::vector<GrVertex> vertices = {}) {
  Recorder().calls.push_back(GlideCall{name, std::move(args), std::move(vertices)});
}

// Installs the recorder into GlideTable and resets the shared caches to "send
// everything", as the 3D screen leaves them when it opens.
inline void InstallGlideRecorder() {
  Recorder() = GlideRecorder{};
  GlideTable.grColorCombine = [](GrCombineFunction_t f, GrCombineFactor_t c, GrCombineLocal_t l, GrCombineOther_t o,
                                 FxBool i) { Record("grColorCombine", {f, c, l, o, i}); };
  GlideTable.grAlphaCombine = [](GrCombineFunction_t f, GrCombineFactor_t c, GrCombineLocal_t l, GrCombineOther_t o,
                                 FxBool i) { Record("grAlphaCombine", {f, c, l, o, i}); };
  GlideTable.grAlphaBlendFunction = [](GrAlphaBlendFnc_t a, GrAlphaBlendFnc_t b, GrAlphaBlendFnc_t c,
                                       GrAlphaBlendFnc_t d) { Record("grAlphaBlendFunction", {a, b, c, d}); };
  GlideTable.grTexSource = [](GrChipID_t tmu, FxU32 start, FxU32 evenOdd, GrTexInfo* info) {
    Record("grTexSource", {tmu, start, evenOdd, static_cast<int64_t>(reinterpret_cast<intptr_t>(info))});
  };
  GlideTable.guDrawTriangleWithClip = [](const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    Record("guDrawTriangleWithClip", {}, {*a, *b, *c});
  };
  GlideTable.grDrawTriangle = [](const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    Record("grDrawTriangle", {}, {*a, *b, *c});
  };
  GlideTable.DrawTriangleDepthVariant = [](const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    Record("DrawTriangleDepthVariant", {}, {*a, *b, *c});
  };
  GlideTable.DrawClippedTriangleDepthVariant = [](const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    Record("DrawClippedTriangleDepthVariant", {}, {*a, *b, *c});
  };
  GlideTable.grTexFilterMode = [](GrChipID_t tmu, GrTextureFilterMode_t min, GrTextureFilterMode_t mag) {
    Record("grTexFilterMode", {tmu, min, mag});
  };
  GlideTable.grDrawPolygonVertexList = [](int n, const GrVertex v[]) {
    Record("grDrawPolygonVertexList", {n}, std::vector<GrVertex>(v, v + n));
  };
  GlideTable.grLfbLock = [](GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t mode, GrOriginLocation_t origin,
                            FxBool pipeline, GrLfbInfo_t* info) -> FxBool {
    Record("grLfbLock", {type, buffer, mode, origin, pipeline});
    GlideRecorder& r = Recorder();
    if (r.lock_fails) return FXFALSE;
    ++r.locks;
    info->lfbPtr = r.lock_memory.data();
    info->strideInBytes = r.lock_stride;
    info->writeMode = GR_LFBWRITEMODE_565;
    info->origin = origin;
    return FXTRUE;
  };
  GlideTable.grLfbUnlock = [](GrLock_t type, GrBuffer_t buffer) -> FxBool {
    Record("grLfbUnlock", {type, buffer});
    ++Recorder().unlocks;
    return FXTRUE;
  };
  CurrentColorCombine = -1;
  CurrentBlendMode = 0xFF;
  CurrentTexturePage = -1;
  AlphaTestState = -1;
}

// The recorder on a screen of w x h at full view size, on the Glide library
// (glide 1: the recorder is the loaded library, so the back end is active and
// the wrappers call through it) or the Direct3D back end (0).
inline void UseRecordedScreen(int32_t glide, int32_t w, int32_t h) {
  InstallGlideRecorder();
  BackEndKind = glide ? DEVICE3D_GLIDE : DEVICE3D_DIRECT3D;
  if (glide) BackEndActive = 1;
  Screen3DWidth = w;
  Screen3DHeight = h;
  ViewSize = 1.0f;
}

inline TextureArea MakeArea(const char* name, uint8_t page, uint8_t x, uint8_t y, uint8_t w, uint8_t h) {
  TextureArea a{};
  std::memcpy(a.name, name, strnlen(name, sizeof a.name));
  a.page = page;
  a.x = x;
  a.y = y;
  a.width = w;
  a.height = h;
  return a;
}

inline std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const GlideCall& c : Recorder().calls) names.push_back(c.name);
  return names;
}

inline std::vector<GlideCall> CallsNamed(const std::string& name) {
  std::vector<GlideCall> out;
  for (const GlideCall& c : Recorder().calls)
    if (c.name == name) out.push_back(c);
  return out;
}

inline void ClearCalls() { Recorder().calls.clear(); }

}  // namespace draw2d_test
