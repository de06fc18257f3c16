// The level's model area and model table, the model names and the lookups by
// name, the render classes and the per-model switches, and the event models.
#include "world/models.h"

#include <cstring>

#include "core/debuglog.h"
#include "core/memory.h"
#include "world/daynight.h"
#include "world/level.h"

uint8_t* ModelArea = nullptr;
// The table ModelTable points at while a level's models are loaded.
static Model* g_level_models[MODEL_TABLE_SIZE] = {};
Model** ModelTable = nullptr;
int32_t ModelCount = 0;
char* ModelNames = nullptr;
int32_t ModelNamesSize = 0;
uint8_t ModelRenderClass[MODEL_TABLE_SIZE] = {};
int32_t ModelEnabled[MODEL_TABLE_SIZE] = {};
Model** EventModels = nullptr;
int32_t EventModelCount = 0;

uint8_t ChooseRenderClass(uint16_t drawFlags, uint32_t kindFlags) {
  if (drawFlags & MODEL_SHADOW) return RENDER_SHADOW;
  if (drawFlags & MODEL_BLEND_LATE) return RENDER_BLEND_LATE;
  if (drawFlags & MODEL_BLEND) return RENDER_BLEND;
  if (drawFlags & MODEL_WATER) return RENDER_WATER;
  if (drawFlags & MODEL_WATER_DETAIL) return RENDER_WATER_DETAIL;
  if (kindFlags & MODEL_PALETTE19) return RENDER_PALETTE19;
  // Decided once at load: a level loaded by day never shows its night models.
  if (kindFlags & MODEL_NIGHT_ONLY) return NightActive ? RENDER_AT_ONCE : RENDER_NEVER;
  return RENDER_AT_ONCE;
}

// --- names ----------------------------------------------------------------------------

int32_t LoadModelNames(FILE* file, int32_t size) {
  LumpBody body{file, size};
  FreeBlock(ModelNames);
  ModelNamesSize = 0;
  // One byte more than the body, always 0: a last name without its own
  // terminator still ends inside the block.
  void* names = nullptr;
  if (!ReadLumpIntoNewBlock(body, size, 1, &names)) return 0;
  if (names == nullptr) {
    WriteDebugLog("LoadModelNames: no memory for the names; no model will be found by name.");
    return 1;
  }
  ModelNames = static_cast<char*>(names);
  ModelNamesSize = size;
  return 1;
}

static bool SameNameAnyCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    const int la = ca >= 'A' && ca <= 'Z' ? ca + ('a' - 'A') : ca;
    const int lb = cb >= 'A' && cb <= 'Z' ? cb + ('a' - 'A') : cb;
    if (la != lb) return false;
    if (ca == 0) return true;
  }
}

// The walk over the names, model by model; it stops at the end of the block,
// so a level with fewer names than models leaves the rest unnamed.
static int32_t FindNamedModel(const char* name, bool anyCase) {
  if (ModelNames == nullptr || name == nullptr) return -1;
  int32_t at = 0;
  for (int32_t i = 0; i < ModelCount && at < ModelNamesSize; ++i) {
    const char* candidate = ModelNames + at;
    if (anyCase ? SameNameAnyCase(candidate, name) : std::strcmp(candidate, name) == 0) return i;
    at += static_cast<int32_t>(std::strlen(candidate)) + 1;
  }
  return -1;
}

Model* FindModel(const char* name) {
  const int32_t index = FindNamedModel(name, false);
  return index >= 0 && ModelTable != nullptr ? ModelTable[index] : nullptr;
}

int32_t FindModelIndex(const char* name) { return FindNamedModel(name, true); }

int32_t SetModelEnabled(int32_t index, int32_t value) {
  if (index < 0 || index >= MODEL_TABLE_SIZE) return 0;
  const int32_t previous = ModelEnabled[index];
  ModelEnabled[index] = value;
  return previous;
}

// --- the model area and the event models ------------------------------------------------------

uint8_t* AllocModelArea() {
  FreeModelArea();
  ModelArea = static_cast<uint8_t*>(ALLOC_MEMORY(MODEL_AREA_SIZE));
  return ModelArea;
}

void FreeModelArea() {
  FreeBlock(ModelArea);
  std::memset(g_level_models, 0, sizeof g_level_models);
  ModelTable = nullptr;
  ModelCount = 0;
}

void FreeEventModels() {
  if (EventModels != nullptr)
    for (int32_t i = 0; i < EventModelCount; ++i) FreeMemory(EventModels[i]);
  FreeBlock(EventModels);
  EventModelCount = 0;
}
