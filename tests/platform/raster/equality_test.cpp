// The same picture everywhere: the benchmark's streams and a set of blend,
// line and 2D cases, drawn at 1, 2 and 7 threads, with and without AVX2, at
// several tile sizes, give the same colour and depth bytes as one thread in
// SSE2. Also: a texture changed while triangles that read it are queued, a
// binning that runs out of memory, and the thread setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "platform/raster/raster.h"
#include "platform/raster/raster_frame_testing.h"
#include "support/raster_streams.h"

using namespace raster_streams;

namespace {

struct Config {
  int32_t threads, avx2, tile;
};

std::string Name(const Config& c) {
  return std::to_string(c.threads) + " threads, " + (c.avx2 ? "AVX2" : "SSE2") + ", tiles " + std::to_string(c.tile);
}

// Every configuration against the first (one thread, SSE2, 64-pixel tiles).
const Config kConfigs[] = {{1, 0, 64}, {1, 1, 512}, {1, 1, 16}, {2, 0, 128}, {2, 1, 64}, {2, 0, 256},
                           {7, 0, 128}, {7, 1, 128}, {7, 1, 16}, {7, 0, 4096}};

struct Picture {
  std::vector<uint8_t> colour, depth;
};

class SamePicture : public testing::Test {
 protected:
  void TearDown() override {
    RasterTestSetThreads(0);
    RasterTestSetTileSize(0);
    RasterTestSetInstructionSet(-1);
  }

  // The streams drawn one after another on a device made with `c`, each
  // stream's picture kept.
  static std::vector<Picture> Draw(const Config& c, int32_t w, int32_t h, int32_t bits,
                                   const std::vector<Stream>& streams) {
    RasterTestSetThreads(c.threads);
    RasterTestSetTileSize(c.tile);
    RasterTestSetInstructionSet(c.avx2);
    std::vector<Picture> out;
    StreamDevice d(w, h, bits);
    EXPECT_EQ(RasterTestThreads(Object(d.device)), c.threads);
    for (const Stream& s : streams) {
      d.Frame(s);
      out.push_back(Picture{d.Colour(), d.Depths()});
    }
    return out;
  }

  static void ExpectSameEverywhere(int32_t w, int32_t h, int32_t bits, const std::vector<Stream>& streams) {
    if (!RasterTestHasAvx2()) std::printf("this processor has no AVX2: the AVX2 rows draw in SSE2\n");
    const std::vector<Picture> want = Draw(kConfigs[0], w, h, bits, streams);
    // A picture with nothing on it would prove nothing.
    for (size_t i = 0; i < streams.size(); ++i) {
      size_t lit = 0;
      for (uint8_t b : want[i].colour) lit += b != 0;
      EXPECT_GT(lit, want[i].colour.size() / 20) << streams[i].name;
    }
    for (const Config& c : kConfigs) {
      const std::vector<Picture> got = Draw(c, w, h, bits, streams);
      for (size_t i = 0; i < streams.size(); ++i) {
        EXPECT_TRUE(got[i].colour == want[i].colour) << streams[i].name << ": colour differs at " << Name(c);
        EXPECT_TRUE(got[i].depth == want[i].depth) << streams[i].name << ": depth differs at " << Name(c);
      }
    }
  }
};

// The blend pairs, alpha tests, filters and lines the 2D layer and the fonts
// use, over overlapping triangles of every size.
Stream BlendCases(const Screen& sc) {
  struct Pair {
    uint32_t src, dst;
  };
  const Pair pairs[] = {{D3DBLEND_ONE, D3DBLEND_ZERO},         {D3DBLEND_ONE, D3DBLEND_ONE},
                        {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},    {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                        {D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR},  {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                        {D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR}, {D3DBLEND_ZERO, D3DBLEND_ONE}};
  Lcg rng{99};
  std::vector<Batch> batches;
  int k = 0;
  for (const Pair& p : pairs)
    for (int textured = 0; textured < 2; ++textured, ++k) {
      Batch b;
      b.blend = p.src != D3DBLEND_ONE || p.dst != D3DBLEND_ZERO;
      b.src = p.src;
      b.dst = p.dst;
      b.texture = textured ? (k % 3 == 0 ? TEX_FONT : TEX_GLOW) : TEX_NONE;
      b.linear = k % 2 == 0;
      b.alpha_test = textured && k % 3 == 0;
      b.zfunc = k % 4 == 0 ? D3DCMP_ALWAYS : D3DCMP_LESSEQUAL;
      b.zwrite = k % 5 != 0;
      for (int t = 0; t < 120; ++t) {
        // Sizes from a pixel to half the screen, some reaching off it.
        const float size = (t % 7 == 0 ? rng.Range(80, 320) : rng.Range(1, 30)) * sc.s;
        const float x = rng.Range(-20, 640) * sc.s, y = rng.Range(-20, 480) * sc.s;
        auto vertex = [&](float dx, float dy) {
          const uint32_t colour = rng.Next() | 0x40000000u;
          return D3DTLVERTEX{x + dx, y + dy, rng.Range(0, 1), rng.Range(0.2f, 2.0f), colour, 0, rng.Range(-1, 2),
                             rng.Range(-1, 2)};
        };
        b.vertices.push_back(vertex(0, 0));
        b.vertices.push_back(vertex(size, rng.Range(-0.3f, 0.3f) * size));
        b.vertices.push_back(vertex(rng.Range(-0.5f, 1.0f) * size, size));
      }
      batches.push_back(b);
    }
  // Lines across tiles, in 2D and with depth.
  Batch lines;
  lines.type = D3DPT_LINELIST;
  lines.zfunc = D3DCMP_LESSEQUAL;
  for (int i = 0; i < 200; ++i) {
    const uint32_t colour = rng.Next();
    lines.vertices.push_back(D3DTLVERTEX{rng.Range(-10, 650) * sc.s, rng.Range(-10, 490) * sc.s, rng.Range(0, 1), 1,
                                         colour, 0, 0, 0});
    lines.vertices.push_back(D3DTLVERTEX{rng.Range(-10, 650) * sc.s, rng.Range(-10, 490) * sc.s, rng.Range(0, 1), 1,
                                         ~colour, 0, 0, 0});
  }
  batches.push_back(lines);
  return Finish("blends", batches);
}

TEST_F(SamePicture, TheBenchStreamsAtEveryThreadCountTileSizeAndInstructionSet) {
  ExpectSameEverywhere(640, 480, 16, BenchStreams(Screen(640, 480)));
}

TEST_F(SamePicture, AScreenTheTilesDoNotDivideAndAThirtyTwoBitTarget) {
  const Screen sc(800, 600);
  std::vector<Stream> streams = {WholeFrame(BenchStreams(sc)), BlendCases(sc)};
  ExpectSameEverywhere(800, 600, 32, streams);
}

TEST_F(SamePicture, BlendsLinesAndTheTwoDimensionalLayer) {
  const Screen sc(640, 480);
  ExpectSameEverywhere(640, 480, 16, {BlendCases(sc), Overlays(sc)});
}

// A texture locked and written again while triangles that read it wait in
// the queue: they show the texture as it was when they were drawn.
TEST_F(SamePicture, QueuedTrianglesKeepTheTextureTheyWereDrawnWith) {
  for (int32_t threads : {1, 7}) {
    RasterTestSetThreads(threads);
    StreamDevice d(64, 64, 32);
    DDTestSetDither(0);
    IDirect3DTexture2* t = d.textures[TEX_MAP];
    auto paint = [&](uint16_t texel) {
      IDirectDrawSurface4* s = Object(t)->surface;
      DDSURFACEDESC2 lock{};
      lock.dwSize = sizeof lock;
      ASSERT_EQ(s->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch + x * 2, &texel, 2);
      s->Unlock(nullptr);
    };
    auto half = [&](float x0, float x1) {
      std::vector<D3DTLVERTEX> v = {{x0, 0, 0.5f, 1, 0xFFFFFF, 0, 0, 0},  {x1, 0, 0.5f, 1, 0xFFFFFF, 0, 1, 0},
                                    {x1, 64, 0.5f, 1, 0xFFFFFF, 0, 1, 1}, {x0, 0, 0.5f, 1, 0xFFFFFF, 0, 0, 0},
                                    {x1, 64, 0.5f, 1, 0xFFFFFF, 0, 1, 1}, {x0, 64, 0.5f, 1, 0xFFFFFF, 0, 0, 1}};
      ASSERT_EQ(d.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v.data(), 6, 0), D3D_OK);
    };
    D3DRECT all{0, 0, 64, 64};
    d.viewport->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    d.device->SetTexture(0, t);
    d.device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    paint(Texel(31, 0, 0));
    half(0, 32);
    paint(Texel(0, 0, 31));
    half(32, 64);
    EXPECT_EQ(d.Rgb(10, 30), 0xFF0000u) << threads << " threads: the left half reads the first texture";
    EXPECT_EQ(d.Rgb(50, 30), 0x0000FFu) << threads << " threads: the right half reads the second";
    DDTestSetDither(1);
  }
}

std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

// A binning whose memory runs out draws the frame on the game thread, the
// same picture, and the device stays on the game thread, saying so.
TEST_F(SamePicture, AWorkerOutOfMemoryFallsBackToTheGameThread) {
  const std::vector<Stream> streams = {WholeFrame(BenchStreams(Screen(640, 480)))};
  const std::vector<Picture> want = Draw(kConfigs[0], 640, 480, 16, streams);
  RasterSetLogSink([](const char* line) { LogLines().push_back(line); });
  RasterTestSetThreads(4);
  StreamDevice d(640, 480, 16);
  ASSERT_EQ(RasterTestThreads(Object(d.device)), 4);
  RasterTestFailBinning(1);
  d.Frame(streams[0]);
  RasterTestFailBinning(0);
  EXPECT_TRUE(d.Colour() == want[0].colour);
  EXPECT_TRUE(d.Depths() == want[0].depth);
  EXPECT_EQ(RasterTestThreads(Object(d.device)), 1);
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("game thread"), std::string::npos) << LogLines()[0];
  // And the next frame is drawn there, the same again.
  d.Frame(streams[0]);
  EXPECT_TRUE(d.Colour() == want[0].colour);
  RasterSetLogSink(nullptr);
}

// The frame's copy of a draw's vertices cannot grow: what is queued is drawn
// (emptying the queue) and the draw queued again; when that fails too, the
// draw alone is left out, with a log line.
TEST_F(SamePicture, ADrawThatCannotBeQueuedDrawsTheQueueFirst) {
  const Stream road = RoadScene(Screen(160, 120)), models = ModelTriangles(Screen(160, 120));
  RasterTestSetThreads(3);
  auto draw = [&](int32_t failures, bool both) -> std::vector<uint8_t> {
    StreamDevice d(160, 120, 16);
    d.Frame(road, false);
    RasterTestFailQueueing(failures);
    if (both) {
      const Batch& b = models.batches[0];
      d.device->SetTexture(0, d.textures[b.texture]);
      EXPECT_EQ(d.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, const_cast<D3DTLVERTEX*>(b.vertices.data()),
                                        3000, 0),
                D3D_OK);
    }
    RasterTestFailQueueing(0);
    return d.Colour();
  };
  const std::vector<uint8_t> want_both = draw(0, true), want_road = draw(0, false);
  ASSERT_FALSE(want_both == want_road);
  LogLines().clear();
  RasterSetLogSink([](const char* line) { LogLines().push_back(line); });
  EXPECT_TRUE(draw(1, true) == want_both) << "one failure: the road drawn, then the models queued again";
  EXPECT_TRUE(LogLines().empty());
  EXPECT_TRUE(draw(2, true) == want_road) << "two failures: the models left out";
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("left out"), std::string::npos) << LogLines()[0];
  RasterSetLogSink(nullptr);
}

// TAVREN_RASTER_THREADS: a count from 1 to 16; anything else is the machine's cores (at most 16).
TEST_F(SamePicture, TheThreadSetting) {
  RasterTestSetThreads(0);
  const unsigned cores = std::thread::hardware_concurrency();
  const int32_t machine = static_cast<int32_t>(cores < 1 ? 1 : cores > 16 ? 16 : cores);
  struct Case {
    const char* value;
    int32_t threads;
  };
  for (const Case& c : {Case{"1", 1}, Case{"3", 3}, Case{"16", 16}, Case{"40", 16}, Case{"0", machine},
                        Case{"-2", machine}, Case{"four", machine}, Case{"2x", machine}, Case{"", machine}}) {
    setenv("TAVREN_RASTER_THREADS", c.value, 1);
    StreamDevice d(16, 16, 16);
    EXPECT_EQ(RasterTestThreads(Object(d.device)), c.threads) << "\"" << c.value << "\"";
  }
  unsetenv("TAVREN_RASTER_THREADS");
  StreamDevice d(16, 16, 16);
  EXPECT_EQ(RasterTestThreads(Object(d.device)), machine);
}

}  // namespace
