// The rasterizer's representative streams, as the game draws them (states
// per batch, one DrawPrimitive per batch of at most 4095 vertices, depth and
// colour cleared per frame), at any display size: the benchmark times them,
// the image-equality tests draw them at every thread count, tile size and
// instruction set. Header-only, so the benchmarks use it without the test
// libraries.
//
// - road: large perspective-textured quads of road, walls and sky, bilinear,
//   depth-tested, most of them cut by the screen edges;
// - models: 19200 small triangles (about 25 pixels at 640 x 480) in meshes,
//   bilinear, depth-tested;
// - sprites: additive (ONE, ONE) glows, depth-tested without writes;
// - overlays: the 2D layer: alpha-tested point-sampled glyphs, darkened panels, a map;
// - frame: all four in one frame.
// Sizes other than 640 x 480 scale every position by width / 640.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/ddraw.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"

namespace raster_streams {

constexpr uint32_t kBatchVertices = 4095;

enum TextureId { TEX_GROUND, TEX_WALL, TEX_SKY, TEX_MODEL, TEX_GLOW, TEX_FONT, TEX_MAP, TEX_COUNT, TEX_NONE = -1 };

struct Batch {
  int texture = TEX_NONE;
  bool linear = true;
  uint32_t zfunc = D3DCMP_LESSEQUAL;
  bool zwrite = true;
  bool blend = false;
  uint32_t src = D3DBLEND_ONE, dst = D3DBLEND_ZERO;
  bool alpha_test = false;
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  std::vector<D3DTLVERTEX> vertices;
};

struct Stream {
  std::string name;
  std::vector<Batch> batches;
  uint32_t triangles = 0;
};

struct Lcg {
  uint32_t s;
  uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  float Unit() { return static_cast<float>(Next() & 0xFFFF) / 65536.0f; }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
};

inline uint16_t Texel(uint32_t r, uint32_t g, uint32_t b, bool opaque = true) {
  return static_cast<uint16_t>((opaque ? 0x8000 : 0) | std::min(r, 31u) << 10 | std::min(g, 31u) << 5 | std::min(b, 31u));
}

inline std::vector<uint16_t> MakeTexture(int id) {
  std::vector<uint16_t> t(256 * 256);
  Lcg rng{static_cast<uint32_t>(id) * 7919u + 1};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint32_t n = rng.Next() % 5;
      uint16_t& v = t[static_cast<size_t>(y) * 256 + x];
      switch (id) {
        case TEX_GROUND: v = (x >= 122 && x < 134 && (y & 64)) ? Texel(28, 28, 26) : Texel(9 + n, 9 + n, 10 + n); break;
        case TEX_WALL: v = (y % 16 < 2 || (x + (y / 16 % 2) * 16) % 32 < 2) ? Texel(20, 20, 18) : Texel(18 + n, 8 + n, 6); break;
        case TEX_SKY: v = Texel(8 + y / 32, 12 + y / 24, 24 + n / 2); break;
        case TEX_MODEL: v = (x % 64 < 2 || y % 48 < 2) ? Texel(4, 4, 4) : Texel(24, 6 + n, 4 + (x >> 5)); break;
        case TEX_GLOW: {
          const float d = std::hypot(x - 127.5f, y - 127.5f) / 128.0f;
          const uint32_t i = static_cast<uint32_t>(31.0f * std::max(0.0f, 1.0f - d) * std::max(0.0f, 1.0f - d));
          v = Texel(i, i * 3 / 4, i / 3);
          break;
        }
        case TEX_FONT: {
          // 16 x 16 glyph cells: a few strokes each, the rest cut out.
          const int gx = x % 16, gy = y % 16, cell = (y / 16) * 16 + x / 16;
          const bool ink = gx >= 3 && gx < 13 && gy >= 2 && gy < 14 &&
                           ((gx == 3 + cell % 7) || (gy == 2 + cell % 11) || gx == gy || (cell & 1 && gx + gy == 15));
          v = Texel(31, 31, 31, ink);
          break;
        }
        default: v = Texel((x / 16 * 5) % 20 + 4, (y / 16 * 3) % 20 + 6, 8 + n); break;
      }
    }
  return t;
}

// The display size the streams are made for: positions scale by `s` from 640 x 480.
struct Screen {
  int32_t width = 640, height = 480;
  float s = 1.0f;
  explicit Screen(int32_t w = 640, int32_t h = 480) : width(w), height(h), s(static_cast<float>(w) / 640.0f) {}
};

// The game's projection: 400 pixels of focal length at 640 x 480, w the depth.
inline D3DTLVERTEX Project(const Screen& sc, float x, float y, float z, float u, float v, uint32_t colour) {
  return D3DTLVERTEX{0.5f * static_cast<float>(sc.width) + 400.0f * sc.s * x / z,
                     0.5f * static_cast<float>(sc.height) + 400.0f * sc.s * y / z, 1.0f - 64.0f / z, 1.0f / z, colour,
                     0, u, v};
}

inline uint32_t Grey(float level) {
  const uint32_t g = static_cast<uint32_t>(std::clamp(level, 0.0f, 255.0f));
  return g << 16 | g << 8 | g;
}

inline void Quad(Batch* b, const D3DTLVERTEX& p, const D3DTLVERTEX& q, const D3DTLVERTEX& r, const D3DTLVERTEX& s) {
  b->vertices.insert(b->vertices.end(), {p, q, r, p, r, s});
}

inline Stream Finish(std::string name, std::vector<Batch> batches) {
  Stream s{std::move(name), std::move(batches), 0};
  for (const Batch& b : s.batches)
    if (b.type == D3DPT_TRIANGLELIST) s.triangles += static_cast<uint32_t>(b.vertices.size() / 3);
  return s;
}

// Road, walls either side, the sky behind: camera 150 units above the road.
inline Stream RoadScene(const Screen& sc) {
  Batch ground, walls, sky;
  ground.texture = TEX_GROUND;
  walls.texture = TEX_WALL;
  sky.texture = TEX_SKY;
  sky.zwrite = false;
  constexpr int kRows = 24;
  auto depth = [](int i) { return 70.0f * std::pow(12000.0f / 70.0f, static_cast<float>(i) / kRows); };
  auto light = [](float z) { return Grey(255.0f - 120.0f * std::min(1.0f, z / 12000.0f)); };
  auto P = [&sc](float x, float y, float z, float u, float v, uint32_t c) { return Project(sc, x, y, z, u, v, c); };
  for (int j = 0; j < kRows; ++j) {
    const float z0 = depth(j), z1 = depth(j + 1);
    for (int i = 0; i < 12; ++i) {
      const float x0 = -3000.0f + 500.0f * i, x1 = x0 + 500.0f;
      Quad(&ground, P(x0, 150, z0, x0 / 400, z0 / 400, light(z0)), P(x1, 150, z0, x1 / 400, z0 / 400, light(z0)),
           P(x1, 150, z1, x1 / 400, z1 / 400, light(z1)), P(x0, 150, z1, x0 / 400, z1 / 400, light(z1)));
    }
    for (float side : {-700.0f, 700.0f})
      for (int k = 0; k < 4; ++k) {
        const float y0 = 150.0f - 450.0f * k, y1 = y0 - 450.0f;
        Quad(&walls, P(side, y0, z0, z0 / 400, y0 / 400, light(z0)), P(side, y0, z1, z1 / 400, y0 / 400, light(z1)),
             P(side, y1, z1, z1 / 400, y1 / 400, light(z1)), P(side, y1, z0, z0 / 400, y1 / 400, light(z0)));
      }
  }
  Quad(&sky, P(-20000, -16000, 14000, 0, 0, Grey(255)), P(20000, -16000, 14000, 4, 0, Grey(255)),
       P(20000, 4000, 14000, 4, 1, Grey(255)), P(-20000, 4000, 14000, 0, 1, Grey(255)));
  return Finish("road", {ground, walls, sky});
}

// 80 models of 10 x 12 jittered quads, 7 pixels a cell at 640 x 480, each at its own depth.
inline Stream ModelTriangles(const Screen& sc) {
  Batch models;
  models.texture = TEX_MODEL;
  Lcg rng{4242};
  for (int m = 0; m < 80; ++m) {
    const float cx = rng.Range(20, 560), cy = rng.Range(20, 400), z = rng.Range(400, 6000);
    D3DTLVERTEX grid[13][11];
    for (int j = 0; j <= 12; ++j)
      for (int i = 0; i <= 10; ++i) {
        const float sx = cx + 7.0f * i + rng.Range(-1.5f, 1.5f), sy = cy + 7.0f * j + rng.Range(-1.5f, 1.5f);
        const float w = z + rng.Range(-40, 40);
        grid[j][i] = D3DTLVERTEX{sx * sc.s, sy * sc.s, 1.0f - 64.0f / w, 1.0f / w, Grey(rng.Range(120, 255)), 0,
                                 i / 10.0f, j / 12.0f};
      }
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 10; ++i) Quad(&models, grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]);
  }
  return Finish("models", {models});
}

// Glows and sparks: additive, tested against the depth buffer, not written to it.
inline Stream Sprites(const Screen& sc) {
  Batch glows;
  glows.texture = TEX_GLOW;
  glows.zwrite = false;
  glows.blend = true;
  glows.src = glows.dst = D3DBLEND_ONE;
  Lcg rng{777};
  for (int i = 0; i < 800; ++i) {
    const float x = rng.Range(-20, 640) * sc.s, y = rng.Range(-20, 480) * sc.s, size = rng.Range(12, 48) * sc.s;
    const float z = rng.Range(0.3f, 0.95f);
    const uint32_t colour = static_cast<uint32_t>(rng.Range(128, 255)) << 16 | static_cast<uint32_t>(rng.Range(64, 200)) << 8 | 40;
    Quad(&glows, D3DTLVERTEX{x, y, z, 1, colour, 0, 0, 0}, D3DTLVERTEX{x + size, y, z, 1, colour, 0, 1, 0},
         D3DTLVERTEX{x + size, y + size, z, 1, colour, 0, 1, 1}, D3DTLVERTEX{x, y + size, z, 1, colour, 0, 0, 1});
  }
  return Finish("sprites", {glows});
}

// The 2D layer at depth 0: text, darkened panels and bars, a map.
inline Stream Overlays(const Screen& sc) {
  auto flat = [&sc](float x, float y, float w, float h, float u0, float v0, float u1, float v1, uint32_t colour, Batch* b) {
    x *= sc.s, y *= sc.s, w *= sc.s, h *= sc.s;
    Quad(b, D3DTLVERTEX{x, y, 0, 1, colour, 0, u0, v0}, D3DTLVERTEX{x + w, y, 0, 1, colour, 0, u1, v0},
         D3DTLVERTEX{x + w, y + h, 0, 1, colour, 0, u1, v1}, D3DTLVERTEX{x, y + h, 0, 1, colour, 0, u0, v1});
  };
  Batch panels, map, text;
  for (Batch* b : {&panels, &map, &text}) {
    b->zfunc = D3DCMP_ALWAYS;
    b->zwrite = false;
    b->linear = false;
  }
  panels.blend = true;  // darken by the source colour
  panels.src = D3DBLEND_ZERO;
  panels.dst = D3DBLEND_INVSRCCOLOR;
  map.texture = TEX_MAP;
  text.texture = TEX_FONT;
  text.alpha_test = true;
  Lcg rng{31337};
  for (int i = 0; i < 24; ++i) flat(rng.Range(0, 500), rng.Range(0, 440), rng.Range(60, 160), 20, 0, 0, 0, 0, Grey(96), &panels);
  flat(460, 300, 160, 160, 0, 0, 1, 1, Grey(255), &map);
  for (int i = 0; i < 700; ++i) {
    const float x = 8.0f + 10.0f * static_cast<float>(i % 60), y = 8.0f + 16.0f * static_cast<float>(i / 60);
    const uint32_t cell = rng.Next() % 256;
    const float u = static_cast<float>(cell % 16) / 16.0f, v = static_cast<float>(cell / 16) / 16.0f;
    flat(x, y, 10, 14, u, v, u + 1.0f / 16, v + 1.0f / 16, 0x00FFE080, &text);
  }
  return Finish("overlays", {panels, map, text});
}

inline Stream WholeFrame(const std::vector<Stream>& parts) {
  std::vector<Batch> batches;
  for (const Stream& s : parts) batches.insert(batches.end(), s.batches.begin(), s.batches.end());
  return Finish("frame", batches);
}

// Every stream of the benchmark at one size, the whole frame last.
inline std::vector<Stream> BenchStreams(const Screen& sc) {
  std::vector<Stream> s = {RoadScene(sc), ModelTriangles(sc), Sprites(sc), Overlays(sc)};
  s.push_back(WholeFrame(s));
  return s;
}

// A device drawing into a `width` x `height` target of 16 (R5G6B5) or 32
// (X8R8G8B8) bits with a float z-buffer, the streams' textures made, states
// as the game's device starts: dither on, no culling, modulate.
struct StreamDevice {
  IDirectDraw* dd = nullptr;
  IDirectDraw4* dd4 = nullptr;
  IDirect3D3* d3d = nullptr;
  IDirectDrawSurface4* target = nullptr;
  IDirectDrawSurface4* depth = nullptr;
  IDirect3DDevice3* device = nullptr;
  IDirect3DViewport3* viewport = nullptr;
  IDirect3DTexture2* textures[TEX_COUNT] = {};
  int32_t width, height;

  StreamDevice(int32_t w, int32_t h, int32_t bits = 16) : width(w), height(h) {
    DirectDrawCreate(nullptr, &dd, nullptr);
    dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4));
    dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d));
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<uint32_t>(w);
    desc.dwHeight = static_cast<uint32_t>(h);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat = bits == 16 ? PixelFormatR5G6B5() : PixelFormatX8R8G8B8();
    dd4->CreateSurface(&desc, &target, nullptr);
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat = PixelFormatFloatDepth();
    dd4->CreateSurface(&desc, &depth, nullptr);
    target->AddAttachedSurface(depth);
    d3d->CreateDevice(IID_SoftwareRasterDevice, target, &device, nullptr);
    d3d->CreateViewport(&viewport, nullptr);
    device->AddViewport(viewport);
    device->SetCurrentViewport(viewport);
    D3DVIEWPORT2 v{};
    v.dwSize = sizeof v;
    v.dwWidth = static_cast<uint32_t>(w);
    v.dwHeight = static_cast<uint32_t>(h);
    v.dvClipWidth = static_cast<float>(w);
    v.dvClipHeight = static_cast<float>(h);
    v.dvMaxZ = 1.0f;
    viewport->SetViewport2(&v);
    device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 130);
    device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    for (int i = 0; i < TEX_COUNT; ++i) {
      DDSURFACEDESC2 t{};
      t.dwSize = sizeof t;
      t.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
      t.dwWidth = t.dwHeight = 256;
      t.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
      t.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
      t.ddpfPixelFormat = PixelFormatA1R5G5B5();
      IDirectDrawSurface4* s = nullptr;
      dd4->CreateSurface(&t, &s, nullptr);
      DDSURFACEDESC2 lock{};
      lock.dwSize = sizeof lock;
      s->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr);
      const std::vector<uint16_t> texels = MakeTexture(i);
      for (int y = 0; y < 256; ++y)
        std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch, texels.data() + y * 256, 512);
      s->Unlock(nullptr);
      s->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&textures[i]));
      s->Release();
    }
    device->BeginScene();
  }

  ~StreamDevice() {
    device->EndScene();
    device->SetTexture(0, nullptr);
    for (IDirect3DTexture2* t : textures) t->Release();
    viewport->Release();
    device->Release();
    depth->Release();
    target->Release();
    d3d->Release();
    dd4->Release();
    dd->Release();
  }
  StreamDevice(const StreamDevice&) = delete;
  StreamDevice& operator=(const StreamDevice&) = delete;

  // Clears, then queues the stream's draws; `finish` draws them at once.
  void Frame(const Stream& stream, bool finish = true) {
    D3DRECT all{0, 0, width, height};
    viewport->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    for (const Batch& b : stream.batches) {
      device->SetTexture(0, b.texture == TEX_NONE ? nullptr : textures[b.texture]);
      device->SetTextureStageState(0, D3DTSS_COLOROP, b.texture == TEX_NONE ? D3DTOP_DISABLE : D3DTOP_MODULATE);
      const uint32_t filter = b.linear ? D3DTFG_LINEAR : D3DTFG_POINT;
      device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
      device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
      device->SetRenderState(D3DRENDERSTATE_ZFUNC, b.zfunc);
      device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, b.zwrite);
      device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, b.blend);
      device->SetRenderState(D3DRENDERSTATE_SRCBLEND, b.src);
      device->SetRenderState(D3DRENDERSTATE_DESTBLEND, b.dst);
      device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, b.alpha_test);
      const uint32_t per = b.type == D3DPT_TRIANGLELIST ? 3 : 2;
      const size_t most = kBatchVertices / per * per;
      for (size_t i = 0; i < b.vertices.size(); i += most) {
        const uint32_t n = static_cast<uint32_t>(std::min(most, b.vertices.size() - i));
        device->DrawPrimitive(b.type, D3DFVF_TLVERTEX, const_cast<D3DTLVERTEX*>(b.vertices.data() + i), n,
                              D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
      }
    }
    if (finish) DDTestFinishDrawing();  // the frame is drawn when it is shown
  }

  // The picture and the depths, as the surfaces hold them.
  std::vector<uint8_t> Colour() const {
    DDTestFinishDrawing();
    return std::vector<uint8_t>(Object(target)->memory.begin(), Object(target)->memory.end());
  }
  std::vector<uint8_t> Depths() const {
    DDTestFinishDrawing();
    return std::vector<uint8_t>(Object(depth)->memory.begin(), Object(depth)->memory.end());
  }
  uint32_t Rgb(int x, int y) const {
    DDTestFinishDrawing();
    uint32_t p = 0;
    const DDSurface* s = Object(target);
    std::memcpy(&p, s->memory.data() + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * s->bytes_per_pixel,
                static_cast<size_t>(s->bytes_per_pixel));
    return DDPixelToRgb(p, s->format);
  }
};

}  // namespace raster_streams
