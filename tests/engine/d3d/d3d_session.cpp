/*
 * Puts the Direct3D back end on a simulated display device, opens a window through the Glide call
 * table and keeps copies of the primitives that reach the device. OpenWindowOn comes first,
 * because the recorder, PoisonStates and the drawing helpers work on the device it brings up. The
 * chosen resolution stays in g_resolution for ReopenWindow. RecordDraws installs OnDraw as the
 * device's hook, and from then on flushed batches land in g_draws, which Draws hands out by
 * reference.
 */
#include "d3d_session.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/backend3d.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/device.h"
#include "engine/glidewrap.h"
#include "frontend/config.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "shell/draw2d.h"
#include "support/engine_fakes.h"

namespace d3d_test {

namespace {

GrScreenResolution_t g_resolution = GR_RESOLUTION_640x480;
std::vector<DrawRecord> g_draws;

void OnDraw(D3DPRIMITIVETYPE type, const D3DTLVERTEX* vertices, uint32_t count) {
  DrawRecord r{};
  r.type = type;
  // The vertices are copied because the pointer is the caller's. The texture below stays a plain
  // pointer without a reference, so a record can be compared but does not keep a texture alive.
  r.vertices.assign(vertices, vertices + count);
  r.texture = Object(D3DDevice)->textures[0];
  r.colour_op = Object(D3DDevice)->stage_state[0][D3DTSS_COLOROP];
  std::memcpy(r.render_state, Object(D3DDevice)->render_state, sizeof r.render_state);
  g_draws.push_back(std::move(r));
}

FxBool Open(GrScreenResolution_t resolution) {
  return GlideTable.grSstWinOpen(engine_test::TestWindow(), resolution, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                                 GR_ORIGIN_UPPER_LEFT, 2, 1);
}

}  // namespace

void OpenWindowOn(const DDTestDevice& device, GrScreenResolution_t resolution, int32_t depth) {
  DDTestAdapter adapter = DDStandardAdapter();
  adapter.devices = {device};
  DDTestSetAdapters({adapter});
  engine_test::UseFakeGlideLibrary();
  // Without a Glide library the Direct3D device is the sole entry of the device list, so index 0
  // below selects it.
  engine_test::FakeGlide().present = false;
  ScreenDepth = depth;
  ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
  ASSERT_EQ(IsDirect3DActive(), 1);
  StartGlide();
  g_resolution = resolution;
  ASSERT_EQ(Open(resolution), FXTRUE);
}

void OpenWindow(GrScreenResolution_t resolution, int32_t depth) {
  OpenWindowOn(DDStandardDevice(), resolution, depth);
}

void ReopenWindow() {
  // Only the window goes. The selected back end and ScreenDepth stay, so nothing is selected again
  // before the second open.
  GlideTable.grSstWinClose();
  ASSERT_EQ(Open(g_resolution), FXTRUE);
}

DDTestDevice PalettisedDevice() {
  DDTestDevice d = DDStandardDevice();
  d.texture_formats = {PixelFormatA1R5G5B5(), PixelFormatPal8()};
  return d;
}

DDTestDevice DeviceWithTextureFormat(const DDPIXELFORMAT& format) {
  DDTestDevice d = DDStandardDevice();
  d.texture_formats = {format};
  return d;
}

DDPIXELFORMAT RgbFormat(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB | (alpha != 0 ? DDPF_ALPHAPIXELS : 0u);
  f.dwRGBBitCount = 16;
  f.dwRBitMask = red;
  f.dwGBitMask = green;
  f.dwBBitMask = blue;
  f.dwRGBAlphaBitMask = alpha;
  return f;
}

void RecordDraws() {
  g_draws.clear();
  SetD3DDrawHook(OnDraw);
}

std::vector<DrawRecord>& Draws() { return g_draws; }

GrVertex Vertex(float x, float y, float r, float g, float b, float s, float t, float oow) {
  GrVertex v = MakeScreenVertex(x, y, r, g, b, oow);
  // Texture coordinates are stored multiplied by 1/w: s = 128 with oow = 1/64 gives sow = 2.
  v.tmuvtx[0].sow = s * oow;
  v.tmuvtx[0].tow = t * oow;
  return v;
}

void DrawTriangleAt(float x) {
  const GrVertex a = Vertex(x, 10.0f), b = Vertex(x + 8.0f, 10.0f), c = Vertex(x, 18.0f);
  GlideTable.grDrawTriangle(&a, &b, &c);
}

GrTexInfo PageInfo(GrTextureFormat_t format, void* texels) {
  return GrTexInfo{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, format, texels};
}

void DownloadSixteenBitPage(FxU32 address, std::vector<uint16_t>* texels) {
  // An empty vector becomes 65536 zero texels, so callers without interest in the content may pass
  // one.
  texels->resize(256 * 256);
  GrTexInfo info = PageInfo(GR_TEXFMT_ARGB_1555, texels->data());
  GlideTable.grTexDownloadMipMap(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
  GlideTable.grTexSource(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
}

template <typename T>
static std::vector<T> ReadTexels(IDirectDrawSurface4* surface) {
  std::vector<T> out;
  if (surface == nullptr) return out;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  // A null surface or a failed lock gives an empty vector, so callers check the size before
  // comparing texels.
  if (!Succeeded(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return out;
  out.resize(static_cast<size_t>(desc.dwWidth) * desc.dwHeight);
  const auto* base = static_cast<const uint8_t*>(desc.lpSurface);
  // Rows are copied singly because lPitch counts bytes and may exceed the 512 bytes of a 256-texel
  // 16-bit row.
  for (uint32_t y = 0; y < desc.dwHeight; ++y)
    std::memcpy(out.data() + y * desc.dwWidth, base + static_cast<size_t>(y) * static_cast<size_t>(desc.lPitch),
                desc.dwWidth * sizeof(T));
  surface->Unlock(nullptr);
  return out;
}

std::vector<uint16_t> SurfaceTexels16(IDirectDrawSurface4* surface) { return ReadTexels<uint16_t>(surface); }
std::vector<uint8_t> SurfaceTexels8(IDirectDrawSurface4* surface) { return ReadTexels<uint8_t>(surface); }

void PoisonStates() {
  for (uint32_t& v : Object(D3DDevice)->render_state) v = kUnset;
  for (uint32_t& v : Object(D3DDevice)->stage_state[0]) v = kUnset;
}

uint32_t DrawCalls() { return DDGetStats().draw_primitive_calls; }

}  // namespace d3d_test
