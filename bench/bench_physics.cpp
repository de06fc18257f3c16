// The car physics step: forces, broad phase and integration of 1 and of 66
// cars in the demo city, placed along its roads, each accelerating and
// steering. A replay is checked by running its ticks, so this sets how fast a
// recorded run can be verified. Goals: 1000 ticks of one car under 20 ms (1000 times
// faster than play), 66 cars under 100 us a tick, on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "car/carmodels.h"
#include "car/cars.h"
#include "car/controls.h"
#include "car/physics.h"
#include "core/fastmaths.h"
#include "datakit/city.h"
#include "datakit/level.h"
#include "shell/input.h"
#include "traffic/traffic.h"
#include "world/level.h"
#include "world/map.h"
#include "world/roadmap.h"

namespace {

constexpr int32_t TICKS_PER_RUN = 1000;
// The demo city's roads along x: road-cell rows 15 and 16, 31 and 32, 47 and 48.
constexpr int32_t ROAD_ROWS[6] = {15, 16, 31, 32, 47, 48};

// A game folder of its own with the demo city loaded and its regions
// resident; false when the city did not load.
bool LoadKitCity() {
  static int loaded = -1;
  if (loaded >= 0) return loaded == 1;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavren-bench-physics";
  std::filesystem::create_directories(folder / "Levels");
  std::filesystem::current_path(folder);
  // The physics needs no textures.
  datakit::LevelDescription city = datakit::DemoCityLevel();
  city.textures = false;
  city.pages.clear();
  city.palettes.clear();
  datakit::WriteLevelFile("Levels/Miami_01.lev", city);
  AllocRegionBuffer();
  AllocRoadMaps();
  Cars[0].worldPos[0] = 0;
  Cars[0].worldPos[2] = 0;
  loaded = 0;
  if (LoadLevel() != 1) return false;
  ResetMapRegions();
  loaded = GetGroundSurfaceAt(0, 0);  // the road through the start has its ground
  return loaded == 1;
}

// The player first, then traffic, 8000 apart along the roads facing +x.
void PlaceCars(int32_t count) {
  SetPlayerCarCosmetics();
  for (int32_t s = 0; s < CAR_SLOT_COUNT; s++) {
    const int32_t row = ROAD_ROWS[s % 6];
    const int32_t at[3] = {(s / 6) * 8000 - 44000, 0, RoadHalfDepth - row * 1500};
    InitCarBody(&Cars[s], at);
    Cars[s].slot = static_cast<uint8_t>(s);
    Cars[s].heading = 1024;
    PlaceCarOnGround(&Cars[s], nullptr);
    SetCarOrientationFromHeading(&Cars[s], 1);
    if (s >= 1 && s <= 64) CarAiStates[s - 1].state = s < count ? 2 : 0;
  }
  ActiveCarCount = 0;
}

// One tick: the player's controls, then the traffic's torque and steering, then
// the step.
void RunTick(int32_t count, int32_t tick) {
  ActiveCarCount = 0;
  const bool left = (tick / 100) % 2 == 0;
  ApplyCarControls(0, CONTROL_ACCELERATE | (left ? CONTROL_STEER_LEFT : CONTROL_STEER_RIGHT));
  AddCarToPhysicsList(&Cars[0], 1);
  for (int32_t s = 1; s < count; s++) {
    Cars[s].driveTorque = 7000;
    Cars[s].steering = left ? -200 : 200;
    AddCarToPhysicsList(&Cars[s], 0);
  }
  StepCarPhysics();
}

void BM_PhysicsStep(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  SetFpuTruncateMode();
  if (!LoadKitCity()) {
    RestoreFpuMode();
    state.SkipWithError("the demo city did not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    PlaceCars(count);
    state.ResumeTiming();
    for (int32_t tick = 0; tick < TICKS_PER_RUN; tick++) RunTick(count, tick);
    benchmark::DoNotOptimize(Cars[0].position[0]);
  }
  RestoreFpuMode();
  const double ticks = static_cast<double>(state.iterations()) * TICKS_PER_RUN;
  state.counters["per_tick"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_car"] =
      benchmark::Counter(ticks * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(66)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
