// Fuzz target: the level file's lump walk with every reader this build has.
// Whatever the bytes, the walk ends, and what it accepted holds only what the
// checks allow: counts inside their blocks, pages and models where they may
// lie. Afterwards nothing is left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/memory.h"
#include "datakit/level.h"
#include "datakit/model.h"
#include "engine/modelprep.h"
#include "engine/texcache.h"
#include "world/level.h"
#include "world/map.h"
#include "world/models.h"
#include "world/textures.h"

static void Check(bool ok) {
  if (!ok) std::abort();
}

static int32_t LoggedSize(const void* block) {
  for (const MemoryLogEntry& e : MemoryLog)
    if (e.block == block && block != nullptr) return e.size;
  return -1;
}

static bool Inside(const void* at, const void* block, int64_t bytes) {
  const auto* p = static_cast<const uint8_t*>(at);
  const auto* b = static_cast<const uint8_t*>(block);
  return block != nullptr && p >= b && p + bytes <= b + LoggedSize(block);
}

static void CheckLoaded() {
  Check(TextureAreaCount >= 0);
  if (TextureAreaCount > 0) Check(LoggedSize(TextureAreas) == TextureAreaCount * 16);
  for (int32_t i = 0; i < PALETTE_SLOT_COUNT; ++i) Check(PaletteSlotLoaded[i] == 0 || PaletteSlotLoaded[i] == 1);
  Check(TexturePageRamUsed >= 0 && (TexturePageRam == nullptr || TexturePageRamUsed <= LoggedSize(TexturePageRam)));
  for (int32_t p = 0; p < TEXTURE_PAGE_COUNT; ++p) {
    const TexturePage& page = TexturePages[p];
    const uint8_t f = page.flags;
    Check(f == 0 || f == TEXPAGE_PINNED || f == TEXPAGE_PAIR || f == (TEXPAGE_PAIR | TEXPAGE_PINNED) ||
          f == (TEXPAGE_PAIR | TEXPAGE_PAIR_SECOND) || f == (TEXPAGE_PAIR | TEXPAGE_PAIR_SECOND | TEXPAGE_PINNED));
    // The second page of a pair follows its first.
    if (f & TEXPAGE_PAIR_SECOND) Check(p > 0 && (TexturePages[p - 1].flags & (TEXPAGE_PAIR | TEXPAGE_PAIR_SECOND)) == TEXPAGE_PAIR);
    if (page.data != nullptr) Check(Inside(page.data, TexturePageRam, (f & TEXPAGE_PAIR) ? 65536 : 131072));
  }
  Check(ModelCount >= 0 && ModelCount <= MODEL_TABLE_SIZE);
  for (int32_t i = 0; i < ModelCount; ++i) {
    const Model* model = ModelTable[i];
    Check(Inside(model, ModelArea, static_cast<int64_t>(sizeof(Model))));
    Check((model->shapeFlags & MODEL_RELOCATED) != 0 && ModelRenderClass[i] <= RENDER_PALETTE19);
  }
  Check(EventModelCount >= 0 && (EventModelCount == 0 || EventModels != nullptr));
  for (int32_t i = 0; i < EventModelCount; ++i) Check(LoggedSize(EventModels[i]) >= static_cast<int32_t>(sizeof(Model)));
  Check(ModelNamesSize >= 0 && (ModelNames == nullptr || LoggedSize(ModelNames) == ModelNamesSize + 1));
  // The lookups stay inside the names block, found or not.
  const int32_t index = FindModelIndex("HUBCAP");
  Check(index >= -1 && index < ModelCount);
  Check((FindModel("HUBCAP") == nullptr) || index >= 0);
  for (int b = 0; b < 2; ++b)
    if (PositionPairBuffers[b] != nullptr)
      Check(LoggedSize(PositionPairBuffers[b]) == PositionPairCounts[b] * static_cast<int32_t>(sizeof(PositionPairRecord)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  // Broken data shows boxes: they must print and return, not wait for a player.
  static const int headless = setenv("TAVREN_HEADLESS", "1", 1);
  (void)headless;
  DebugLogEnabled = 0;
  // The region buffer a game start takes before the level, once for every run.
  static const bool buffer = (ResetMemoryLog(), AllocRegionBuffer(), true);
  (void)buffer;
  // The walk reads through a stream (a memory stream cannot be empty).
  FILE* file = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
  if (file == nullptr) return 0;
  if (ReadLevelFile(file, "Levels\\fuzz.lev")) CheckLoaded();
  std::fclose(file);
  FreeLevelLumpBlocks();
  for (const MemoryLogEntry& e : MemoryLog) Check(e.block == nullptr || e.block == RegionBuffer);
  return 0;
}

// Seeds for the replay driver: small kit levels that reach every reader (the
// pages small too: a pair of 8-bit pages is the smallest page record).
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  std::vector<datakit::LevelDescription> levels;
  datakit::LevelDescription models;
  models.textures = false;
  models.named_models = {{"HUBCAP", datakit::AxisBoxModel({-1, -2, -3}, {4, 5, 6})},
                         {"lamp", datakit::BorrowingUserModel(2)},
                         {"SOURCE", datakit::BorrowingSourceModel()}};
  models.event_model_list = {datakit::SharedPlanesModel()};
  levels.push_back(models);
  datakit::LevelDescription lumps;
  lumps.palettes = {datakit::GreyPalette(1), datakit::GreyPalette(60)};
  lumps.pages = {datakit::PagePair(datakit::kPageLoad, 0, 1, 2)};
  lumps.areas = {{"SEA", 0, 1, 2, 3, 4}, {"EIGHTCHR", 1, 0, 0, 0, 0}};
  lumps.model_names = std::vector<std::string>{"HUBCAP", "lamp"};
  lumps.position_pairs = {datakit::KitPositionPair{}};
  lumps.extra_lumps = {{6, {1, 2, 3}}, {18, {4}}, {3, {}}, {25, {5, 6}}};
  levels.push_back(lumps);
  datakit::LevelDescription sets;
  sets.textures = false;
  sets.region_page_sets = std::vector<std::vector<uint8_t>>{{0, 1}, {2}};
  levels.push_back(sets);
  for (const datakit::LevelDescription& level : levels) {
    const std::vector<uint8_t> bytes = datakit::LevelFileBytes(level);
    add(bytes.data(), bytes.size());
  }
}
