// The software rasterizer on representative streams (tests/support/raster_streams.h)
// at 640 x 480, 1024 x 768 and 1600 x 1200 in 16 bits, with one thread and
// with the default count, and the same streams through Mesa's software
// OpenGL (OSMesa, llvmpipe) with LP_NUM_THREADS 1 and the same count, all in
// one run; then the present path's conversion at each size.
//
// Mesa reads its thread count once per process, so each Mesa count runs in a
// child process of its own (forked before any GL call), which sends its
// frame times back through a pipe. The table: ms per frame (each the fastest
// of several runs in each of BENCH_RASTER_ROUNDS rounds of the whole table,
// default 3, as the machine's cores are shared), Mpix/s (pixels as ours
// wrote them, for both), core cycles per written pixel (time-stamp counter
// ticks times threads, where the processor's counter runs at a constant
// rate), and the Mesa/ours ratio per row.
//
// Goals (the rasterizer issue's): one thread, frame, 640 x 480: at least 3x
// Mesa with one thread; default threads: the 640 x 480 frame under 3 ms, the
// 1600 x 1200 frame under 12 ms, and at least 2x Mesa with the same count at
// every size.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <sys/wait.h>
#include <unistd.h>
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/ddraw.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_present.h"
#include "platform/display/ddraw_testing.h"
#include "platform/raster/raster_frame_testing.h"
#include "support/raster_streams.h"

using namespace raster_streams;

namespace {

const Screen kSizes[] = {Screen(640, 480), Screen(1024, 768), Screen(1600, 1200)};
constexpr int kSizeCount = 3;
constexpr int kRuns = 5;           // each time is the fastest of this many runs...
constexpr double kRunSeconds = 0.05;  // ...of at least this long (and two frames)

// The fastest run's time per frame, in milliseconds, and its time-stamp ticks per frame.
struct Timing {
  double ms = 0;
  double ticks = 0;
};

template <typename DrawFrame>
Timing Time(DrawFrame frame) {
  frame();  // warm: textures converted, buffers touched
  Timing best{1e30, 0};
  for (int r = 0; r < kRuns; ++r) {
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t t0 = __rdtsc();
    double seconds = 0;
    do {
      frame();
      ++frames;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (frames < 2 || seconds < kRunSeconds);
    const double ms = 1e3 * seconds / frames;
    if (ms < best.ms) best = Timing{ms, static_cast<double>(__rdtsc() - t0) / frames};
  }
  return best;
}

// --- Mesa, in a child process per thread count --------------------------------------------------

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
  int32_t width, height;
  std::vector<uint16_t> pixels;
  GLuint textures[TEX_COUNT] = {};

  Mesa(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
    context = OSMesaCreateContextExt(OSMESA_RGB_565, 24, 0, 0, nullptr);
    if (context == nullptr || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_SHORT_5_6_5, w, h)) {
      std::fprintf(stderr, "bench_raster: OSMesa gave no 5-6-5 context\n");
      std::exit(1);
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, 0, -1);  // depth = sz; a vertex's w carries the perspective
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
  }
  ~Mesa() { OSMesaDestroyContext(context); }

  static std::vector<std::vector<GlVertex>> Convert(const Stream& s) {
    std::vector<std::vector<GlVertex>> batches;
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
    return batches;
  }

  void Frame(const Stream& stream, const std::vector<std::vector<GlVertex>>& vertices) {
    glDepthMask(GL_TRUE);  // a clear obeys the write mask
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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

  uint32_t Rgb(int x, int y) const { return DDPixelToRgb(pixels[static_cast<size_t>(y) * width + x], PixelFormatR5G6B5()); }
};

// What a child sends back for each size and stream.
struct MesaRow {
  int32_t size, stream;
  Timing timing;
  double agree;  // % of pixels within 12 of 255 in every channel of ours
};

// The share of pixels where the two pictures agree, ours drawn with one thread.
double Agreement(const Mesa& mesa, StreamDevice& ours, const Stream& s) {
  ours.Frame(s);
  int64_t close = 0;
  for (int y = 0; y < mesa.height; ++y)
    for (int x = 0; x < mesa.width; ++x) {
      const uint32_t a = ours.Rgb(x, y), b = mesa.Rgb(x, y);
      bool near = true;
      for (int shift = 0; shift < 24; shift += 8)
        near = near && std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 12;
      close += near;
    }
  return 100.0 * static_cast<double>(close) / (static_cast<double>(mesa.width) * mesa.height);
}

// Runs Mesa with `threads` rasterizer threads in a child (which names the
// renderer when `announce`); its rows, or none when it failed.
std::vector<MesaRow> RunMesa(int32_t threads, bool announce) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(fds[0]);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    RasterTestSetThreads(1);
    for (int i = 0; i < kSizeCount; ++i) {
      const Screen& sc = kSizes[i];
      const std::vector<Stream> streams = BenchStreams(sc);
      Mesa mesa(sc.width, sc.height);
      if (i == 0 && announce)
        std::printf("Mesa renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
      std::fflush(stdout);
      StreamDevice ours(sc.width, sc.height, 16);
      for (size_t k = 0; k < streams.size(); ++k) {
        const std::vector<std::vector<GlVertex>> vertices = Mesa::Convert(streams[k]);
        MesaRow row{i, static_cast<int32_t>(k), Time([&] { mesa.Frame(streams[k], vertices); }), 0};
        row.agree = Agreement(mesa, ours, streams[k]);
        if (write(fds[1], &row, sizeof row) != sizeof row) _exit(1);
      }
    }
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::vector<MesaRow> rows;
  MesaRow row;
  while (read(fds[0], &row, sizeof row) == sizeof row) rows.push_back(row);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return rows;
}

// Whether the time-stamp counter ticks at a constant rate (so ticks count cycles at the nominal clock).
bool SteadyClockCounter() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("flags", 0) == 0) return line.find(" constant_tsc") != std::string::npos;
  return false;
}

}  // namespace

int main() {
  setenv("TAVREN_HEADLESS", "1", 1);  // no window for our device
  const int32_t cores = static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
  RasterTestSetThreads(0);
  int32_t threads = 0;
  {
    StreamDevice probe(16, 16, 16);
    threads = RasterTestThreads(Object(probe.device));
  }
  char load[128] = "?";
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fgets(load, sizeof load, f) == nullptr) std::snprintf(load, sizeof load, "?");
    std::fclose(f);
    load[std::strcspn(load, "\n")] = '\0';
  }
  std::printf("bench_raster: %d processors online, default threads %d, AVX2 %s, load average %s\n", cores, threads,
              RasterTestHasAvx2() ? "yes" : "no", load);

  // Rounds of the whole table, each cell the fastest of its rounds: load
  // from other work on the machine comes and goes, and a round that meets it
  // in one renderer's turn would tilt the ratio. Mesa first in each round,
  // each count in its own process, before this one touches GL.
  int rounds = 3;
  if (const char* r = std::getenv("BENCH_RASTER_ROUNDS")) rounds = std::max(1, std::atoi(r));
  constexpr int kStreams = 5;
  struct Cell {
    Timing ours{1e30, 0}, mesa{1e30, 0};
    double pixels = 0, agree = 0;
  };
  Cell cells[kSizeCount][kStreams][2];
  for (int round = 0; round < rounds; ++round) {
    for (int c = 0; c < 2; ++c) {
      const std::vector<MesaRow> rows = RunMesa(c == 0 ? 1 : threads, round == 0 && c == 0);
      for (const MesaRow& r : rows) {
        Cell& cell = cells[r.size][r.stream][c];
        if (r.timing.ms < cell.mesa.ms) cell.mesa = r.timing;
        cell.agree = r.agree;
      }
      if (threads == 1) break;
    }
    for (int i = 0; i < kSizeCount; ++i) {
      const Screen& sc = kSizes[i];
      const std::vector<Stream> streams = BenchStreams(sc);
      for (int c = 0; c < 2; ++c) {
        RasterTestSetThreads(c == 0 ? 1 : threads);
        StreamDevice ours(sc.width, sc.height, 16);
        for (size_t k = 0; k < streams.size() && k < kStreams; ++k) {
          Cell& cell = cells[i][k][c];
          DDResetStats();
          ours.Frame(streams[k]);
          cell.pixels = DDGetStats().pixels;
          const Timing t = Time([&] { ours.Frame(streams[k]); });
          if (t.ms < cell.ours.ms) cell.ours = t;
        }
        if (threads == 1) break;
      }
    }
  }
  const bool ticks = SteadyClockCounter();

  std::printf("\n%-9s %-9s %7s %8s | %3s %8s %7s %7s | %8s %7s %7s | %9s %6s\n", "size", "stream", "tris", "pixels",
              "thr", "ours ms", "Mpx/s", "cyc/px", "Mesa ms", "Mpx/s", "cyc/px", "Mesa/ours", "agree%");
  for (int i = 0; i < kSizeCount; ++i) {
    const Screen& sc = kSizes[i];
    const std::vector<Stream> streams = BenchStreams(sc);
    for (int c = 0; c < 2; ++c) {
      const int32_t n = c == 0 ? 1 : threads;
      for (size_t k = 0; k < streams.size() && k < kStreams; ++k) {
        const Cell& cell = cells[i][k][c];
        const double pixels = cell.pixels;
        const Timing& t = cell.ours;
        const Timing& m = cell.mesa;
        char size[16], ours_cycles[16] = "-", mesa_cycles[16] = "-";
        std::snprintf(size, sizeof size, "%dx%d", sc.width, sc.height);
        if (ticks && pixels > 0) {
          std::snprintf(ours_cycles, sizeof ours_cycles, "%.1f", t.ticks * n / pixels);
          std::snprintf(mesa_cycles, sizeof mesa_cycles, "%.1f", m.ticks * n / pixels);
        }
        std::printf("%-9s %-9s %7u %8.0f | %3d %8.3f %7.1f %7s | %8.3f %7.1f %7s | %8.2fx %6.1f\n", size,
                    streams[k].name.c_str(), streams[k].triangles, pixels, n, t.ms, pixels / t.ms / 1e3, ours_cycles,
                    m.ms, m.ms > 0 ? pixels / m.ms / 1e3 : 0.0, mesa_cycles, t.ms > 0 ? m.ms / t.ms : 0.0, cell.agree);
      }
      if (threads == 1) break;
    }
  }
  RasterTestSetThreads(0);

  // The present path: the 16-bit frame written into the texture the window shows.
  std::printf("\n%-9s %12s %10s\n", "size", "present ms", "Mpx/s");
  for (const Screen& sc : kSizes) {
    std::vector<uint8_t> frame(static_cast<size_t>(sc.width) * sc.height * 2, 0x5A);
    std::vector<uint8_t> texture(frame.size());
    const DDFrame f{frame.data(), sc.width, sc.height, sc.width * 2, PixelFormatR5G6B5()};
    const Timing t = Time([&] { DDFrameToTexture(f, texture.data(), sc.width * 2); });
    char size[16];
    std::snprintf(size, sizeof size, "%dx%d", sc.width, sc.height);
    std::printf("%-9s %12.3f %10.1f\n", size, t.ms, static_cast<double>(sc.width) * sc.height / t.ms / 1e3);
  }
  return 0;
}
