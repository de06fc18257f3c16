#include "shell/ticktrace.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "camera/camera.h"
#include "car/cars.h"
#include "core/debuglog.h"
#include "platform/env/switches.h"
#include "shell/gameloop.h"
#include "shell/input.h"

// A float as the 8 hex digits of its bits, so that traces compare exactly.
static uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

uint64_t DigestCars() {
  uint64_t digest = 0xcbf29ce484222325ull;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(Cars);
  for (size_t i = 0; i < sizeof Cars; i++) {
    digest ^= bytes[i];
    digest *= 0x100000001b3ull;
  }
  return digest;
}

std::string FormatTickTraceLine() {
  const CarState& car = Cars[0];
  char line[256];
  std::snprintf(line, sizeof line,
                "%d 0x%03" PRIx32 " %d %d %d %d %d %d %016" PRIx64 " %d %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %d",
                GameTicks, ControlBits, car.worldPos[0], car.worldPos[1], car.worldPos[2], car.heading,
                car.forwardSpeed, GameRunning, DigestCars(), CameraMode, FloatBits(CameraPosition.x),
                FloatBits(CameraPosition.y), FloatBits(CameraPosition.z), RenderedFrames);
  return line;
}

static FILE* g_trace = nullptr;
static bool g_trace_tried = false;

// The file is named by the environment, like the input script, and not a
// name of the game folder.
static FILE* TraceFile() {
  if (g_trace_tried) return g_trace;
  g_trace_tried = true;
  if (!SwitchOn("TAVREN_HEADLESS")) return nullptr;
  const char* name = SwitchText("TAVREN_TRACE");
  if (name == nullptr) return nullptr;
  g_trace = std::fopen(name, "w");
  if (g_trace == nullptr) {
    WriteDebugLogF("WriteTickTrace: cannot open %s", name);
    return nullptr;
  }
  std::fprintf(g_trace, "%s\n", TICK_TRACE_HEADER);
  return g_trace;
}

void WriteTickTrace() {
  FILE* file = TraceFile();
  if (file == nullptr) return;
  // Each line goes out whole at once: a run that stops fatally keeps its trace.
  std::fprintf(file, "%s\n", FormatTickTraceLine().c_str());
  std::fflush(file);
}

void CloseTickTrace() {
  if (g_trace != nullptr) std::fclose(g_trace);
  g_trace = nullptr;
  g_trace_tried = false;
}
