/*
 * Builds a small software-rendered Direct3D scene, draws vertex lists into it and reads the
 * resulting pixels and depths straight from surface memory. Construction opens a scene that stays
 * open until destruction, so drawing and state changes can follow in any order between the two.
 * The pixel readers wait for drawing to finish before they touch memory. The coverage test shares
 * no state with the canvas: it works in integers from the vertices alone, so its answer can be
 * held against what was drawn.
 */
#include "platform/display/ddraw_objects.h"
#include "raster_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace raster_test {

// Each object is made from the one before it, so the order is fixed. A `bits` value of 16 selects
// R5G6B5 and every other value X8R8G8B8.
Canvas::Canvas(int32_t w, int32_t h, int32_t bits) : width(w), height(h) {
  EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  EXPECT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
  EXPECT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = static_cast<uint32_t>(w);
  desc.dwHeight = static_cast<uint32_t>(h);
  desc.ddpfPixelFormat = bits == 16 ? PixelFormatR5G6B5() : PixelFormatX8R8G8B8();
  EXPECT_EQ(dd4->CreateSurface(&desc, &target, nullptr), DD_OK);
  // The descriptor is reused with its size and flags intact, so the z-buffer has the same
  // dimensions as the target.
  desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
  desc.ddpfPixelFormat = PixelFormatFloatDepth();
  EXPECT_EQ(dd4->CreateSurface(&desc, &zbuffer, nullptr), DD_OK);
  // The z-buffer has to be attached before the device is created on the target, since the device
  // takes its depth buffer from there.
  EXPECT_EQ(target->AddAttachedSurface(zbuffer), DD_OK);
  EXPECT_EQ(d3d->CreateDevice(IID_SoftwareRasterDevice, target, &device, nullptr), DD_OK);
  EXPECT_EQ(d3d->CreateViewport(&viewport, nullptr), DD_OK);
  EXPECT_EQ(device->AddViewport(viewport), DD_OK);
  EXPECT_EQ(device->SetCurrentViewport(viewport), DD_OK);
  // SetViewport2 needs a viewport that already belongs to a device, so this comes after
  // AddViewport.
  Scissor(0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  Set(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  Set(D3DRENDERSTATE_DITHERENABLE, 0);
  ClearDepth(1.0f);
  device->BeginScene();
}

Canvas::~Canvas() {
  // Ends the scene the constructor began and unbinds stage 0 before the textures go. The rest is
  // released in reverse order of creation.
  device->EndScene();
  device->SetTexture(0, nullptr);
  for (IDirect3DTexture2* t : textures) t->Release();
  viewport->Release();
  device->Release();
  zbuffer->Release();
  target->Release();
  d3d->Release();
  dd4->Release();
  dd->Release();
}

void Canvas::Scissor(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  D3DVIEWPORT2 v{};
  v.dwSize = sizeof v;
  v.dwX = x;
  v.dwY = y;
  v.dwWidth = w;
  v.dwHeight = h;
  v.dvClipWidth = static_cast<float>(w);
  v.dvClipHeight = static_cast<float>(h);
  v.dvMaxZ = 1.0f;
  EXPECT_EQ(viewport->SetViewport2(&v), DD_OK);
}

// The value is in the target's own format, so a 16-bit canvas takes a 5-6-5 number. Null
// rectangles mean the whole surface, whatever the scissor is.
void Canvas::Fill(uint32_t raw) {
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = raw;
  EXPECT_EQ(target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}

// Clear2 is clipped to the viewport, so a scissor set by a test would leave depths outside it
// uncleared. The viewport is opened to the full canvas for the clear and then put back.
void Canvas::ClearDepth(float z) {
  D3DVIEWPORT2 saved{};
  viewport->GetViewport2(&saved);
  Scissor(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  D3DRECT all{0, 0, width, height};
  EXPECT_EQ(viewport->Clear2(1, &all, D3DCLEAR_ZBUFFER, 0, z, 0), D3D_OK);
  EXPECT_EQ(viewport->SetViewport2(&saved), DD_OK);
}

void Canvas::Set(D3DRENDERSTATETYPE state, uint32_t value) { EXPECT_EQ(device->SetRenderState(state, value), D3D_OK); }

void Canvas::Stage(D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
  EXPECT_EQ(device->SetTextureStageState(0, state, value), D3D_OK);
}

void Canvas::Triangles(const std::vector<D3DTLVERTEX>& v) {
  // DrawPrimitive takes a non-const pointer, hence the copy of the caller's vertices.
  std::vector<D3DTLVERTEX> copy = v;
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, copy.data(),
                                  static_cast<uint32_t>(copy.size()), D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT),
            D3D_OK);
}

void Canvas::Lines(const std::vector<D3DTLVERTEX>& v) {
  std::vector<D3DTLVERTEX> copy = v;
  EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, D3DFVF_TLVERTEX, copy.data(), static_cast<uint32_t>(copy.size()),
                                  D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT),
            D3D_OK);
}

uint32_t Canvas::Raw(int32_t x, int32_t y) const {
  DDTestFinishDrawing();
  // Starting from zero leaves the upper half clear when only two bytes are copied from a 16-bit
  // pixel. The coordinates must lie inside the canvas, as nothing checks them.
  uint32_t v = 0;
  std::memcpy(&v, Object(target)->memory.data() + static_cast<size_t>(y) * Object(target)->pitch + static_cast<size_t>(x) * Object(target)->bytes_per_pixel,
              static_cast<size_t>(Object(target)->bytes_per_pixel));
  return v;
}

uint32_t Canvas::Rgb(int32_t x, int32_t y) const { return DDPixelToRgb(Raw(x, y), Object(target)->format); }

float Canvas::Depth(int32_t x, int32_t y) const {
  DDTestFinishDrawing();
  float z = 0.0f;
  std::memcpy(&z, Object(zbuffer)->memory.data() + static_cast<size_t>(y) * Object(zbuffer)->pitch + static_cast<size_t>(x) * 4, 4);
  return z;
}

// The canvas keeps the only reference handed out and releases it in its destructor, so callers
// must not release the result. `texel` is called once per position, row by row.
IDirect3DTexture2* Canvas::Texture(int32_t w, int32_t h, const std::function<uint16_t(int32_t, int32_t)>& texel) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  desc.dwWidth = static_cast<uint32_t>(w);
  desc.dwHeight = static_cast<uint32_t>(h);
  desc.ddpfPixelFormat = PixelFormatA1R5G5B5();
  IDirectDrawSurface4* surface = nullptr;
  EXPECT_EQ(dd4->CreateSurface(&desc, &surface, nullptr), DD_OK);
  DDSURFACEDESC2 lock{};
  lock.dwSize = sizeof lock;
  EXPECT_EQ(surface->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t t = texel(x, y);
      // Rows are lPitch bytes apart, which may be more than w * 2.
      std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch + x * 2, &t, 2);
    }
  EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
  IDirect3DTexture2* texture = nullptr;
  EXPECT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
  surface->Release();  // the texture interface holds it
  textures.push_back(texture);
  Bind(texture);
  return texture;
}

void Canvas::Bind(IDirect3DTexture2* texture) { EXPECT_EQ(device->SetTexture(0, texture), D3D_OK); }

D3DTLVERTEX V(float x, float y, uint32_t colour, float z, float rhw, float tu, float tv) {
  return D3DTLVERTEX{x, y, z, rhw, colour, 0, tu, tv};
}

std::vector<D3DTLVERTEX> Cover(uint32_t colour, float z) {
  // The slanted edge runs along x + y = 999, far beyond the last pixel of a 256 x 256 canvas,
  // where x + y is 510. Starting at -1 keeps pixel 0 off the edges.
  return {V(-1.0f, -1.0f, colour, z), V(1000.0f, -1.0f, colour, z), V(-1.0f, 1000.0f, colour, z)};
}

bool Covers(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c, int32_t px, int32_t py) {
  const D3DTLVERTEX* v[3] = {&a, &b, &c};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    // Adding a half and taking the floor rounds the same way for negative values: 1.3 becomes 333
    // and -0.5 becomes -128.
    X[i] = static_cast<int64_t>(std::floor(static_cast<double>(v[i]->sx) * 256.0 + 0.5));
    Y[i] = static_cast<int64_t>(std::floor(static_cast<double>(v[i]->sy) * 256.0 + 0.5));
  }
  const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return false;
  if (area < 0) {
    // Exchanging two vertices reverses the winding, so both windings give the same answer.
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  // Clockwise on the screen now: the inside is where every edge function is
  // positive; top edges run right, left edges run up.
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const int64_t ex = X[j] - X[i], ey = Y[j] - Y[i];
    // Pixel centres lie on whole coordinates. For (0,0), (16,0), (0,16), pixel (8,0) gives e = 0
    // on the top edge and is covered; (8,8) gives e = 0 on the slanted edge, where ey > 0, and is
    // not.
    const int64_t e = ex * (py * 256 - Y[i]) - ey * (px * 256 - X[i]);
    if (e < 0) return false;
    if (e == 0 && !(ey < 0 || (ey == 0 && ex > 0))) return false;
  }
  return true;
}

// For non-negative input, adding 127 before the division rounds to nearest: 192 * 192 = 36864,
// plus 127 is 36991, giving 145 for 144.56.
int32_t Mul(int32_t a, int32_t b) { return (a * b + 127) / 255; }

std::string PathName(const testing::TestParamInfo<bool>& info) { return info.param ? "LaneLists" : "Rows"; }

uint32_t Lcg::Next() {
  // Arithmetic wraps at 32 bits. The low bits of such a generator repeat soonest, so the lowest
  // eight are dropped.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

float Lcg::Uniform(float lo, float hi) {
  // The range must span at least 1/64, or the modulus would be zero. From 0 to 2 there are 128
  // steps, the last giving 127/64.
  const uint32_t steps = static_cast<uint32_t>((hi - lo) * 64.0f);
  return lo + static_cast<float>(Next() % steps) / 64.0f;
}

}  // namespace raster_test
