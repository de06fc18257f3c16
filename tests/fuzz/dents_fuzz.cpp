// Fuzz target: the dent file (.DEN). Whatever the file holds, a file of fewer
// than its 14592 bytes leaves the three tables as they were, and a whole one
// fills them in order; the zone lists it gives then dent every traffic model
// slot of a kit level, whatever vertex indices they name, and a car wrecked in
// every zone ends at dent level 0 with every vertex where the damaged model
// can take it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "car/carmodels.h"
#include "car/cars.h"
#include "core/debuglog.h"
#include "datakit/cars.h"
#include "datakit/level.h"
#include "driver/fuzz_support.h"
#include "frontend/frontend.h"
#include "mission/mscript.h"
#include "platform/window/window_testing.h"
#include "shell/gamestart.h"
#include "traffic/traffic.h"
#include "world/level.h"
#include "world/models.h"

using fuzz_support::Check;

// A level holding a car model for every model slot: flat-coloured, so that
// nothing needs a texture page.
static bool LoadCarLevel() {
  datakit::LevelDescription level;
  const datakit::KitCarBody body = datakit::CivilianCarBody(1);
  const std::array<uint8_t, 3> paint = {90, 90, 90};
  std::vector<std::string> stems = {"PLAYERCAR1", "COPCAR"};
  for (int civ = 1; civ <= 9; ++civ) stems.push_back("CIVCAR" + std::to_string(civ));
  for (const std::string& stem : stems) {
    level.named_models.push_back({stem + "CLEAN", datakit::TrafficCarModel(body, paint, paint, false)});
    level.named_models.push_back({stem + "DAM", datakit::TrafficCarModel(body, paint, paint, true)});
    level.named_models.push_back({stem + "LOW", datakit::TrafficCarLowModel(body, paint)});
  }
  const std::vector<uint8_t> bytes = datakit::LevelFileBytes(level);
  if (!fuzz_support::WriteScratchFile("Levels/Miami_01.lev", bytes.data(), bytes.size())) return false;
  CityIndex = 0;
  MotelMode = 0;
  MissionLevelName[0] = '\0';
  if (LoadLevel() != 1) return false;
  PlayerCarType = 0;
  InitCarModels();
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const int headless = setenv("TAVREN_HEADLESS", "1", 1);
  (void)headless;
  DebugLogEnabled = 0;
  fuzz_support::EnterScratchFolder();
  static const bool loaded = [] {
    SetMessageBoxListener([](const char*, const char*, uint32_t) {});  // the wheels the level lacks
    std::filesystem::create_directories("Levels");
    return LoadCarLevel();
  }();
  Check(loaded);
  if (!fuzz_support::WriteScratchFile("Levels/miami_01.DEN", data, size)) return 0;
  std::memset(DentZoneVertices, 0x11, sizeof DentZoneVertices);
  std::memset(CarShinePolygons, 0x22, sizeof CarShinePolygons);
  std::memset(CarDamageGroups, 0x33, sizeof CarDamageGroups);
  LoadCosmeticsAndDenting();
  const uint8_t* zones = &DentZoneVertices[0][0][0];
  const uint8_t* shine = &CarShinePolygons[0][0];
  const uint8_t* groups = &CarDamageGroups[0][0];
  if (size < static_cast<size_t>(DENT_FILE_SIZE)) {
    for (size_t i = 0; i < sizeof DentZoneVertices; ++i) Check(zones[i] == 0x11);
    for (size_t i = 0; i < sizeof CarShinePolygons; ++i) Check(shine[i] == 0x22 && groups[i] == 0x33);
    return 0;
  }
  Check(std::memcmp(zones, data, sizeof DentZoneVertices) == 0);
  Check(std::memcmp(shine, data + sizeof DentZoneVertices, sizeof CarShinePolygons) == 0);
  Check(std::memcmp(groups, data + sizeof DentZoneVertices + sizeof CarShinePolygons, sizeof CarDamageGroups) == 0);

  // Traffic record i drives model slot i + 1, wrecked in every zone.
  for (int32_t slot = 1; slot < CAR_MODEL_SLOT_COUNT; ++slot) {
    const int32_t dent = slot - 1;
    CarAiStates[dent].modelSlot = static_cast<uint8_t>(slot);
    for (int32_t& zone : Cars[slot].damage) zone = 4095;
    ResetCarDents(dent);
    QueueCarDents(dent);
  }
  ProcessDentQueue();
  for (int32_t slot = 1; slot < CAR_MODEL_SLOT_COUNT; ++slot) {
    const CarMesh& mesh = CarMeshes[slot];
    const Model* clean = CleanCarModels[slot];
    const Model* damaged = DamagedCarModels[slot];
    Check(clean != nullptr && damaged != nullptr && mesh.dentLevel == 0);
    const FloatVector* a = ModelVertexList(clean);
    const FloatVector* b = ModelVertexList(damaged);
    for (int32_t v = 0; v < clean->vertexCount; ++v) {
      const float x = mesh.vertices[v].x;
      Check(std::isfinite(x) && x >= std::fmin(a[v].x, b[v].x) - 0.01f && x <= std::fmax(a[v].x, b[v].x) + 0.01f);
    }
    for (int32_t p = 0; p < clean->polygonCount; ++p) Check(std::isfinite(mesh.planes[p].distance));
  }
  return 0;
}

extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  std::vector<uint8_t> file = datakit::DentFileBytes(datakit::KitCarDentTables());
  add(file.data(), file.size());
  add(file.data(), file.size() - 1);  // one byte short
  // Lists naming vertices past every model's, and lists without an end.
  for (size_t i = 0; i < 5760; ++i) file[i] = static_cast<uint8_t>(200 + i % 55);
  add(file.data(), file.size());
}
