// The software rasterizer on representative streams at 640 x 480 in 16 bits,
// and the same streams through Mesa's software OpenGL (OSMesa, one thread) in
// the same run, as a yardstick: triangles and pixels per second for both, and
// the ratio of their frame times.
//
// Streams, each drawn like the game draws (states per batch, one DrawPrimitive
// per batch of at most 4095 vertices, depth and colour cleared per frame):
// - road: large perspective-textured quads of road, walls and sky, bilinear,
//   depth-tested, most of them cut by the screen edges;
// - models: 19200 small triangles (about 25 pixels) in meshes, bilinear, depth-tested;
// - sprites: additive (ONE, ONE) glows, depth-tested without writes;
// - overlays: the 2D layer: alpha-tested point-sampled glyphs, darkened panels, a map;
// - frame: all four in one frame.
// Goal: ours faster than Mesa on every stream.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/ddraw.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kBatchVertices = 4095;

// --- the streams -------------------------------------------------------------------------

enum TextureId { TEX_GROUND, TEX_WALL, TEX_SKY, TEX_MODEL, TEX_GLOW, TEX_FONT, TEX_MAP, TEX_COUNT, TEX_NONE = -1 };

struct Batch {
  int texture = TEX_NONE;
  bool linear = true;
  uint32_t zfunc = D3DCMP_LESSEQUAL;
  bool zwrite = true;
  bool blend = false;
  uint32_t src = D3DBLEND_ONE, dst = D3DBLEND_ZERO;
  bool alpha_test = false;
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

uint16_t Texel(uint32_t r, uint32_t g, uint32_t b, bool opaque = true) {
  return static_cast<uint16_t>((opaque ? 0x8000 : 0) | std::min(r, 31u) << 10 | std::min(g, 31u) << 5 | std::min(b, 31u));
}

std::vector<uint16_t> MakeTexture(int id) {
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

// The game's projection: 400 pixels of focal length, w the depth.
D3DTLVERTEX Project(float x, float y, float z, float u, float v, uint32_t colour) {
  return D3DTLVERTEX{320.0f + 400.0f * x / z, 240.0f + 400.0f * y / z, 1.0f - 64.0f / z, 1.0f / z, colour, 0, u, v};
}

uint32_t Grey(float level) {
  const uint32_t g = static_cast<uint32_t>(std::clamp(level, 0.0f, 255.0f));
  return g << 16 | g << 8 | g;
}

void Quad(Batch* b, const D3DTLVERTEX& p, const D3DTLVERTEX& q, const D3DTLVERTEX& r, const D3DTLVERTEX& s) {
  b->vertices.insert(b->vertices.end(), {p, q, r, p, r, s});
}

Stream Finish(std::string name, std::vector<Batch> batches) {
  Stream s{std::move(name), std::move(batches), 0};
  for (const Batch& b : s.batches) s.triangles += static_cast<uint32_t>(b.vertices.size() / 3);
  return s;
}

// Road, walls either side, the sky behind: camera 150 units above the road.
Stream RoadScene() {
  Batch ground, walls, sky;
  ground.texture = TEX_GROUND;
  walls.texture = TEX_WALL;
  sky.texture = TEX_SKY;
  sky.zwrite = false;
  constexpr int kRows = 24;
  auto depth = [](int i) { return 70.0f * std::pow(12000.0f / 70.0f, static_cast<float>(i) / kRows); };
  auto light = [](float z) { return Grey(255.0f - 120.0f * std::min(1.0f, z / 12000.0f)); };
  for (int j = 0; j < kRows; ++j) {
    const float z0 = depth(j), z1 = depth(j + 1);
    for (int i = 0; i < 12; ++i) {
      const float x0 = -3000.0f + 500.0f * i, x1 = x0 + 500.0f;
      Quad(&ground, Project(x0, 150, z0, x0 / 400, z0 / 400, light(z0)), Project(x1, 150, z0, x1 / 400, z0 / 400, light(z0)),
           Project(x1, 150, z1, x1 / 400, z1 / 400, light(z1)), Project(x0, 150, z1, x0 / 400, z1 / 400, light(z1)));
    }
    for (float side : {-700.0f, 700.0f})
      for (int k = 0; k < 4; ++k) {
        const float y0 = 150.0f - 450.0f * k, y1 = y0 - 450.0f;
        Quad(&walls, Project(side, y0, z0, z0 / 400, y0 / 400, light(z0)), Project(side, y0, z1, z1 / 400, y0 / 400, light(z1)),
             Project(side, y1, z1, z1 / 400, y1 / 400, light(z1)), Project(side, y1, z0, z0 / 400, y1 / 400, light(z0)));
      }
  }
  Quad(&sky, Project(-20000, -16000, 14000, 0, 0, Grey(255)), Project(20000, -16000, 14000, 4, 0, Grey(255)),
       Project(20000, 4000, 14000, 4, 1, Grey(255)), Project(-20000, 4000, 14000, 0, 1, Grey(255)));
  return Finish("road", {ground, walls, sky});
}

// 80 models of 10 x 12 jittered quads, 7 pixels a cell, each at its own depth.
Stream ModelTriangles() {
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
        grid[j][i] = D3DTLVERTEX{sx, sy, 1.0f - 64.0f / w, 1.0f / w, Grey(rng.Range(120, 255)), 0, i / 10.0f, j / 12.0f};
      }
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 10; ++i) Quad(&models, grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]);
  }
  return Finish("models", {models});
}

// Glows and sparks: additive, tested against the depth buffer, not written to it.
Stream Sprites() {
  Batch glows;
  glows.texture = TEX_GLOW;
  glows.zwrite = false;
  glows.blend = true;
  glows.src = glows.dst = D3DBLEND_ONE;
  Lcg rng{777};
  for (int i = 0; i < 800; ++i) {
    const float x = rng.Range(-20, 640), y = rng.Range(-20, 480), size = rng.Range(12, 48), z = rng.Range(0.3f, 0.95f);
    const uint32_t colour = static_cast<uint32_t>(rng.Range(128, 255)) << 16 | static_cast<uint32_t>(rng.Range(64, 200)) << 8 | 40;
    Quad(&glows, D3DTLVERTEX{x, y, z, 1, colour, 0, 0, 0}, D3DTLVERTEX{x + size, y, z, 1, colour, 0, 1, 0},
         D3DTLVERTEX{x + size, y + size, z, 1, colour, 0, 1, 1}, D3DTLVERTEX{x, y + size, z, 1, colour, 0, 0, 1});
  }
  return Finish("sprites", {glows});
}

// The 2D layer at depth 0: text, darkened panels and bars, a map.
Stream Overlays() {
  auto flat = [](float x, float y, float w, float h, float u0, float v0, float u1, float v1, uint32_t colour, Batch* b) {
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

Stream WholeFrame(const std::vector<Stream>& parts) {
  std::vector<Batch> batches;
  for (const Stream& s : parts) batches.insert(batches.end(), s.batches.begin(), s.batches.end());
  return Finish("frame", batches);
}

const std::vector<Stream>& Streams() {
  static const std::vector<Stream> streams = [] {
    std::vector<Stream> s = {RoadScene(), ModelTriangles(), Sprites(), Overlays()};
    s.push_back(WholeFrame(s));
    return s;
  }();
  return streams;
}

// --- ours -----------------------------------------------------------------------------------

struct Ours {
  IDirectDraw* dd = nullptr;
  IDirectDraw4* dd4 = nullptr;
  IDirect3D3* d3d = nullptr;
  IDirectDrawSurface4* target = nullptr;
  IDirectDrawSurface4* depth = nullptr;
  IDirect3DDevice3* device = nullptr;
  IDirect3DViewport3* viewport = nullptr;
  IDirect3DTexture2* textures[TEX_COUNT] = {};

  Ours() {
    DirectDrawCreate(nullptr, &dd, nullptr);
    dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4));
    dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d));
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = kWidth;
    desc.dwHeight = kHeight;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat = PixelFormatR5G6B5();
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
    v.dwWidth = kWidth;
    v.dwHeight = kHeight;
    v.dvClipWidth = kWidth;
    v.dvClipHeight = kHeight;
    v.dvMaxZ = 1.0f;
    viewport->SetViewport2(&v);
    // As the game's device starts: dither on, no culling, modulate.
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

  void Frame(const Stream& stream) {
    D3DRECT all{0, 0, kWidth, kHeight};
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
      for (size_t i = 0; i < b.vertices.size(); i += kBatchVertices) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kBatchVertices, b.vertices.size() - i));
        device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, const_cast<D3DTLVERTEX*>(b.vertices.data() + i), n,
                              D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
      }
    }
    DDTestFinishDrawing();  // the frame is drawn when it is shown
  }

  uint32_t Rgb(int x, int y) const {
    uint16_t p;
    std::memcpy(&p, Object(target)->memory.data() + y * Object(target)->pitch + x * 2, 2);
    return DDPixelToRgb(p, Object(target)->format);
  }
};

Ours& OurDevice() {
  static Ours ours;
  return ours;
}

// --- Mesa -------------------------------------------------------------------------------------

struct GlVertex {
  float x, y, z, w;
  uint8_t r, g, b, a;
  float s, t;
};

GLenum GlCompare(uint32_t f) {
  static constexpr GLenum k[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f < 9 ? k[f] : GL_ALWAYS;
}

GLenum GlFactor(uint32_t f) {
  switch (f) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    default: return GL_ONE;
  }
}

struct Mesa {
  OSMesaContext context = nullptr;
  std::vector<uint16_t> pixels;
  GLuint textures[TEX_COUNT] = {};
  std::map<std::string, std::vector<std::vector<GlVertex>>> converted;

  Mesa() : pixels(static_cast<size_t>(kWidth) * kHeight) {
    context = OSMesaCreateContextExt(OSMESA_RGB_565, 24, 0, 0, nullptr);
    if (context == nullptr || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight)) {
      std::fprintf(stderr, "bench_raster: OSMesa gave no 5-6-5 context\n");
      std::exit(1);
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, 0, -1);  // depth = sz; a vertex's w carries the perspective
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_CLAMP);
    glEnable(GL_DITHER);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glAlphaFunc(GL_GREATER, 130.0f / 255.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glGenTextures(TEX_COUNT, textures);
    for (int i = 0; i < TEX_COUNT; ++i) {
      const std::vector<uint16_t> texels = MakeTexture(i);
      glBindTexture(GL_TEXTURE_2D, textures[i]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, 256, 256, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, texels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const Stream& s : Streams()) {
      std::vector<std::vector<GlVertex>>& batches = converted[s.name];
      for (const Batch& b : s.batches) {
        std::vector<GlVertex> out;
        for (const D3DTLVERTEX& v : b.vertices) {
          const float w = 1.0f / v.rhw;
          // GL's pixel centres are at half-integers.
          out.push_back(GlVertex{(v.sx + 0.5f) * w, (v.sy + 0.5f) * w, v.sz * w, w, static_cast<uint8_t>(v.color >> 16),
                                 static_cast<uint8_t>(v.color >> 8), static_cast<uint8_t>(v.color), 255, v.tu, v.tv});
        }
        batches.push_back(std::move(out));
      }
    }
  }

  void Frame(const Stream& stream) {
    glDepthMask(GL_TRUE);  // a clear obeys the write mask
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::vector<std::vector<GlVertex>>& vertices = converted[stream.name];
    for (size_t i = 0; i < stream.batches.size(); ++i) {
      const Batch& b = stream.batches[i];
      if (b.texture == TEX_NONE) {
        glDisable(GL_TEXTURE_2D);
      } else {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textures[b.texture]);
        const GLint filter = b.linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      }
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GlCompare(b.zfunc));
      glDepthMask(b.zwrite ? GL_TRUE : GL_FALSE);
      if (b.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GlFactor(b.src), GlFactor(b.dst));
      } else {
        glDisable(GL_BLEND);
      }
      if (b.alpha_test) glEnable(GL_ALPHA_TEST);
      else glDisable(GL_ALPHA_TEST);
      const std::vector<GlVertex>& v = vertices[i];
      glVertexPointer(4, GL_FLOAT, sizeof(GlVertex), &v[0].x);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), &v[0].r);
      glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &v[0].s);
      for (size_t k = 0; k < v.size(); k += kBatchVertices)
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(k), static_cast<GLsizei>(std::min<size_t>(kBatchVertices, v.size() - k)));
    }
    glFinish();
  }

  uint32_t Rgb(int x, int y) const {
    const uint16_t p = pixels[static_cast<size_t>(y) * kWidth + x];
    return DDPixelToRgb(p, PixelFormatR5G6B5());
  }
};

Mesa& MesaDevice() {
  static Mesa mesa;
  return mesa;
}

// --- the benchmarks ---------------------------------------------------------------------------

std::map<std::string, uint32_t> PixelsPerFrame;  // written by ours, the measure for both

void Rates(benchmark::State& state, const Stream& s) {
  state.counters["tris/s"] = benchmark::Counter(s.triangles, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["px/s"] = benchmark::Counter(PixelsPerFrame[s.name], benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ours(benchmark::State& state, const Stream* s) {
  Ours& ours = OurDevice();
  for (auto _ : state) {
    DDResetStats();
    ours.Frame(*s);
    benchmark::ClobberMemory();
  }
  PixelsPerFrame[s->name] = DDGetStats().pixels;
  Rates(state, *s);
}

void BM_Mesa(benchmark::State& state, const Stream* s) {
  Mesa& mesa = MesaDevice();
  for (auto _ : state) {
    mesa.Frame(*s);
    benchmark::ClobberMemory();
  }
  Rates(state, *s);
}

// Keeps each run's time per frame, for the comparison at the end.
class ComparingReporter : public benchmark::ConsoleReporter {
 public:
  ComparingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min" && !r.error_occurred) {
        std::string name = r.benchmark_name();
        name = name.substr(0, name.find("/min_time"));
        frame_ms[name] = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> frame_ms;
};

// How closely the two pictures agree: the share of pixels within 12 of 255 in every channel.
double Agreement(const Stream& s) {
  OurDevice().Frame(s);
  MesaDevice().Frame(s);
  int close = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t a = OurDevice().Rgb(x, y), b = MesaDevice().Rgb(x, y);
      bool near = true;
      for (int shift = 0; shift < 24; shift += 8)
        near = near && std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 12;
      close += near;
    }
  return 100.0 * close / (kWidth * kHeight);
}

}  // namespace

int main(int argc, char** argv) {
  // Before Mesa starts: one rasterizer thread; and no window for our device.
  setenv("LP_NUM_THREADS", "1", 1);
  setenv("TAVREN_HEADLESS", "1", 1);
  benchmark::Initialize(&argc, argv);
  // Machines share their cores: each stream runs several times, and the
  // fastest run of each renderer is the one compared.
  auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  for (const Stream& s : Streams()) {
    for (const bool ours : {true, false})
      benchmark::RegisterBenchmark(((ours ? "raster/" : "osmesa/") + s.name).c_str(), ours ? BM_Ours : BM_Mesa, &s)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.1)
          ->Repetitions(7)
          ->ComputeStatistics("min", fastest)
          ->DisplayAggregatesOnly(true);
  }
  MesaDevice();
  std::printf("Mesa renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  ComparingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Rates from each renderer's fastest frame, pixels as ours wrote them.
  std::printf("\n%-9s %6s %8s | %8s %9s %8s | %8s %9s %8s | %10s %6s\n", "stream", "tris", "pixels", "ours ms",
              "Mtris/s", "Mpx/s", "Mesa ms", "Mtris/s", "Mpx/s", "Mesa/ours", "agree%");
  for (const Stream& s : Streams()) {
    const auto ours = reporter.frame_ms.find("raster/" + s.name), mesa = reporter.frame_ms.find("osmesa/" + s.name);
    if (ours == reporter.frame_ms.end() || mesa == reporter.frame_ms.end()) continue;
    const double px = PixelsPerFrame[s.name];
    std::printf("%-9s %6u %8.0f | %8.3f %9.2f %8.1f | %8.3f %9.2f %8.1f | %9.2fx %6.1f\n", s.name.c_str(), s.triangles,
                px, ours->second, s.triangles / ours->second / 1e3, px / ours->second / 1e3, mesa->second,
                s.triangles / mesa->second / 1e3, px / mesa->second / 1e3, mesa->second / ours->second, Agreement(s));
  }
  benchmark::Shutdown();
  return 0;
}
