// The model renderers on a kit scene: 400 lit, textured boxes (six faces
// each, about half of them facing the camera) and 100 one-polygon ground
// quads, drawn through the unclipped polygon routines. Two measures of one
// frame: the engine alone (renderers, vertex cache, lighting, state caches)
// into a Glide table that draws nothing, and the whole frame on the software
// Direct3D device at 640 x 480 (batching and the rasterizer included).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "camera/camera.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "datakit/model.h"
#include "datakit/sine.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/lights.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"
#include "engine/polytables.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "engine/viewplanes.h"
#include "frontend/config.h"
#include "platform/display/ddraw_present.h"
#include "shell/entry.h"

namespace {

constexpr int kBoxes = 400, kGround = 100;

struct SceneModel {
  std::vector<uint64_t> storage;
  Model* model() { return reinterpret_cast<Model*>(storage.data()); }
};

struct Placed {
  Model* model;
  FloatVector position;
  int32_t heading;
};

std::vector<SceneModel> Models;
std::vector<Placed> Scene;

Model* Prepare(const datakit::PackedModel& d) {
  const std::vector<uint8_t> packed = datakit::PackedModelBytes(d);
  SceneModel m;
  m.storage.assign((1 << 16) / 8, 0);
  UnpackModel(packed.data(), static_cast<int32_t>(packed.size()), reinterpret_cast<uint8_t*>(m.storage.data()),
              static_cast<int32_t>(m.storage.size() * 8));
  Models.push_back(std::move(m));
  Model* model = Models.back().model();
  RelocateModel(model);
  ComputeModelRadius(model, 0);
  ComputeModelRadius(model, 1);
  ClassifyModelPlanes(model);
  FindSharedPlanes(model);
  return model;
}

void LoadSine() {
  for (int i = 0; i < SINE_FILE_ENTRIES; i++) SineTable[i] = datakit::SineFileEntry(i);
  for (int i = SINE_FILE_ENTRIES; i < SINE_TABLE_SIZE; i++) SineTable[i] = SineTable[i - SINE_FILE_ENTRIES];
}

// A grid of boxes ahead of the camera, turned to every heading, and a row of
// ground quads below them.
void BuildScene() {
  if (!Scene.empty()) return;
  Models.reserve(2);
  Model* box = Prepare(datakit::AxisBoxModel({-60, -60, -60}, {60, 60, 60}));
  datakit::PackedModel ground = datakit::OneTypeModel(5);
  ground.vertices = {{-200, 0, -200}, {200, 0, -200}, {200, 0, 200}, {-200, 0, 200}};
  ground.polygons[0].page = 0;
  Model* quad = Prepare(ground);
  for (int i = 0; i < kBoxes; i++) {
    const float x = static_cast<float>(i % 20 - 10) * 180.0f, z = 1500.0f + static_cast<float>(i / 20) * 200.0f;
    Scene.push_back({box, {x, static_cast<float>((i * 37) % 300 - 150), z, 0}, (i * 211) & 4095});
  }
  for (int i = 0; i < kGround; i++)
    Scene.push_back({quad, {static_cast<float>(i % 10 - 5) * 400.0f, 300.0f, 1500.0f + static_cast<float>(i / 10) * 400.0f, 0}, 0});
}

void SetUpView() {
  LoadSine();
  BuildYRotationTable(1);
  CameraAngles = {0, 0, 0};
  CameraPosition = {0, 0, 0, 0};
  BuildCameraMatrix();
  FocalLength = 384.0f;
  AmbientLight = 0.5f;
  SetLightDirection(0.3f, 0.8f, 0.5f);
  DrawDistance = 42000.0f;
  BuildViewPlanes();
  ClearPointLights();
  BuildScene();
}

void DrawScene() {
  for (const Placed& p : Scene) {
    const int32_t seen = TestSphereInView(p.position, p.model->radius);
    if (seen == 0) continue;
    DrawModelAtHeading(p.model, p.heading, p.position, static_cast<uint8_t>(seen - 1));
  }
}

// The engine alone: the table's entries do nothing, the pages count as resident.
void BM_RenderersOnly(benchmark::State& state) {
  ResetGlideTable();
  SetFpuTruncateMode();
  ViewSize = 1.0f;
  BuildReciprocalTable();
  ScreenCentreX = 320.0f;
  ScreenCentreY = 240.0f;
  SnapCentreX = ScreenCentreX + SNAP_BIAS;
  SnapCentreY = ScreenCentreY + SNAP_BIAS;
  SelectPolyRoutineTables(0);
  static GrTexInfo info{};
  TexturePages[0].slot = 0;
  TexturePages[0].texInfo = &info;
  SetUpView();
  for (auto _ : state) {
    FrameCount3D++;
    DrawScene();
    benchmark::ClobberMemory();
  }
  RestoreFpuMode();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Scene.size()));
  state.SetLabel("models a second; time is one frame");
}

// Opens the software device once: the benchmark library calls a benchmark
// several times, and the window opens only once a process.
const char* OpenSoftwareDevice() {
  static const char* failed = [] {
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    ScreenDepth = 16;
    if (InitWindow(GetProgramInstance(), SW_SHOWNORMAL) != 1) return "no window";
    Select3DDevice(0, 0, 0);
    if (!IsDirect3DActive()) return "no software device";
    if (Init3DHardware() != 1) return "no hardware query";
    if (Allocate3DHardware(MainWindow, 1, 0) != 1) return "no 3D screen";
    InitTextureCache();
    static std::vector<uint16_t> page(256 * 256);
    for (size_t i = 0; i < page.size(); i++) page[i] = static_cast<uint16_t>(0x8000 | ((i * 2654435761u) >> 17));
    Download16BitPage(0, page.data());
    return static_cast<const char*>(nullptr);
  }();
  return failed;
}

// The whole frame on the software device.
void BM_SceneFrame(benchmark::State& state) {
  if (const char* failed = OpenSoftwareDevice()) {
    state.SkipWithError(failed);
    return;
  }
  SetUpView();
  for (auto _ : state) {
    Begin3DFrame();
    DrawScene();
    End3DFrame();
  }
  // How much of the frame the scene covers, so that a scene drawing nothing shows.
  std::vector<uint32_t> frame;
  int32_t w = 0, h = 0;
  int64_t covered = 0;
  if (HeadlessReadFrame(&frame, &w, &h) == 1)
    for (uint32_t p : frame) covered += (p & 0xFFFFFF) != 0;
  state.counters["covered_pixels"] = static_cast<double>(covered);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Scene.size()));
  state.SetLabel("models a second; time is one frame");
}

BENCHMARK(BM_RenderersOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // No display is needed: the headless back end draws into memory.
  setenv("TAVREN_HEADLESS", "1", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
