// The level's model area and model table, the model names and the lookups by
// name, the render classes and the per-model switches, and the event models.
#include "world/models.h"

#include <cstring>

#include "core/calltrace.h"
#include "core/debuglog.h"
#include "core/memory.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"
#include "platform/window/window.h"
#include "shell/entry.h"
#include "world/daynight.h"
#include "world/level.h"

// Turns two lumps of packed models into usable ones and answers lookups by name. The level's
// models are unpacked end to end into one block, ModelArea, with ModelTable pointing into it,
// while each event model gets a block of its own. Both sets are relocated, measured and have their
// planes classified, but only the level's models receive bounds and a render class. Names sit in a
// third block and are tied to models by position alone, so a lookup needs both the names and
// ModelCount in place. Each loader drops its previous contents before reading.
uint8_t* ModelArea = nullptr;
// The table ModelTable points at while a level's models are loaded.
static Model* g_level_models[MODEL_TABLE_SIZE] = {};
Model** ModelTable = nullptr;
int32_t ModelCount = 0;
char* ModelNames = nullptr;
int32_t ModelNamesSize = 0;
ModelBoundsRecord ModelBounds[MODEL_TABLE_SIZE] = {};
uint8_t ModelRenderClass[MODEL_TABLE_SIZE] = {};
int32_t ModelEnabled[MODEL_TABLE_SIZE] = {};
Model** EventModels = nullptr;
int32_t EventModelCount = 0;

// The order of the tests is the priority: a model flagged both MODEL_SHADOW and MODEL_WATER
// becomes RENDER_SHADOW. Draw flags are tried before kind flags, so a night-only model that also
// blends is classed as blended whatever the hour.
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
  // Zeroed before the read, so if that fails or finds no memory, the walk in FindNamedModel ends
  // at once.
  ModelNamesSize = 0;
  // One byte more than the body, always 0: a last name without its own
  // terminator still ends inside the block.
  void* names = nullptr;
  if (!ReadLumpIntoNewBlock(body, size, 1, &names)) return 0;
  // Success without a block means memory ran out. That returns 1, so only a broken body is
  // reported as 0.
  if (names == nullptr) {
    WriteDebugLog("LoadModelNames: no memory for the names; no model will be found by name.");
    return 1;
  }
  ModelNames = static_cast<char*>(names);
  ModelNamesSize = size;
  return 1;
}

// Folds only A to Z, whatever the locale. The end test follows the comparison, so reaching a zero
// byte means both names ended together.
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
  // Byte offset of the current name, while i counts models. With CAR and TREE stored, it goes 0,
  // 4, 9. An empty name takes one byte and still uses up its index, and of two equal names the
  // first wins.
  int32_t at = 0;
  for (int32_t i = 0; i < ModelCount && at < ModelNamesSize; ++i) {
    const char* candidate = ModelNames + at;
    if (anyCase ? SameNameAnyCase(candidate, name) : std::strcmp(candidate, name) == 0) return i;
    at += static_cast<int32_t>(std::strlen(candidate)) + 1;
  }
  return -1;
}

// Matches case exactly, unlike FindModelIndex: with TREE stored, asking for Tree gives null here
// but an index there.
Model* FindModel(const char* name) {
  const int32_t index = FindNamedModel(name, false);
  return index >= 0 && ModelTable != nullptr ? ModelTable[index] : nullptr;
}

int32_t FindModelIndex(const char* name) { return FindNamedModel(name, true); }

// Hands back the old value so a caller can restore it. An index outside the table changes nothing
// and returns 0, which looks the same as a previous value of 0. The limit is the table size, not
// ModelCount.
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

// The table's pointers lead into the area, so they are cleared along with it. The names are a
// separate block and stay.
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

// --- lumps 1 and 13 ----------------------------------------------------------------------------

// Relocates one model and measures it; false when the relocation refuses it.
static bool PrepareModel(Model* model) {
  if (!RelocateModel(model)) return false;
  ComputeModelRadius(model, 0);
  ComputeModelRadius(model, 1);
  return true;
}

// Works in stages, all models unpacked, then all prepared, then all classified, because a model
// may borrow from one that comes later in the lump. Bad data empties the area and returns 0; lack
// of memory returns 1 with no models.
int32_t LoadLevelModels(FILE* file, int32_t size) {
  LumpBody body{file, size};
  FreeModelArea();
  int32_t count = 0;
  if (!ReadLumpInt32(body, &count)) return 0;
  if (count < 0 || count > MODEL_TABLE_SIZE) {
    WriteDebugLogF("LoadLevelModels: %d models do not fit the model table of %d.", count, MODEL_TABLE_SIZE);
    return 0;
  }
  uint8_t* area = AllocModelArea();
  auto* scratch = static_cast<uint8_t*>(ALLOC_MEMORY(PACKED_MODEL_MAX_SIZE));
  if (area == nullptr || scratch == nullptr) {
    WriteDebugLog("LoadLevelModels: no memory for the models; the level has none.");
    FreeMemory(scratch);
    FreeModelArea();
    return 1;
  }
  ModelTable = g_level_models;
  int32_t used = 0;
  bool ok = true;
  for (int32_t i = 0; ok && i < count; ++i) {
    int32_t packed = 0;
    // The size is checked before the bytes are read, since scratch holds only
    // PACKED_MODEL_MAX_SIZE.
    ok = ReadLumpInt32(body, &packed) && packed > 0 && packed <= PACKED_MODEL_MAX_SIZE &&
         ReadLumpBytes(body, scratch, packed);
    if (!ok) {
      WriteDebugLogF("LoadLevelModels: model %d has a packed size of %d bytes, outside its lump or 128 KB.", i, packed);
      break;
    }
    // The area's room left is the unpacker's bound: a level whose models outgrow 4 MB is refused.
    const int32_t unpacked = UnpackModel(scratch, packed, area + used, MODEL_AREA_SIZE - used);
    ok = unpacked > 0;
    if (!ok) {
      WriteDebugLogF("LoadLevelModels: model %d does not unpack.", i);
      break;
    }
    // If the first two models unpack to 1000 and 600 bytes, the third starts at offset 1600. These
    // pointers are never freed one by one.
    g_level_models[i] = reinterpret_cast<Model*>(area + used);
    used += unpacked;
  }
  FreeMemory(scratch);
  if (ok) {
    ModelCount = count;
    // Own geometry first, so that a borrowing model finds its source ready.
    for (int pass = 0; ok && pass < 2; ++pass)
      for (int32_t i = 0; ok && i < count; ++i) {
        Model* model = g_level_models[i];
        // A sourceIndex of -1 marks own geometry. If model 2 borrows from model 5, pass 0 skips 2
        // and prepares 5, and pass 1 then prepares 2.
        if ((model->sourceIndex == -1) != (pass == 0)) continue;
        ok = PrepareModel(model);
        if (!ok) WriteDebugLogF("LoadLevelModels: model %d borrows from model %d, which it cannot.", i, model->sourceIndex);
      }
  }
  if (!ok) {
    FreeModelArea();
    return 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    Model* model = g_level_models[i];
    GetModelBounds(&ModelBounds[i], i);
    ClassifyModelPlanes(model);
    FindSharedPlanes(model);
    ModelRenderClass[i] = ChooseRenderClass(model->shapeFlags, model->kindFlags);
  }
  return 1;
}

// Drops the whole set, including models already loaded, before showing the box. The loader still
// returns 1.
static void NoMemoryForEventModels() {
  FreeEventModels();
  TRACE_CALL(ShowMessageBox(MainWindow, "Not enogh memory for event models!", "Memory Error!", MB_OK | MB_ICONWARNING));
}

int32_t LoadEventModels(FILE* file, int32_t size) {
  LumpBody body{file, size};
  FreeEventModels();
  int32_t count = 0;
  if (!ReadLumpInt32(body, &count)) return 0;
  // Each model needs at least its size field.
  if (count < 0 || count > body.left / 4) {
    WriteDebugLogF("LoadEventModels: %d event models do not fit a body of %d bytes.", count, size);
    return 0;
  }
  if (count == 0) return 1;
  auto* packed = static_cast<uint8_t*>(ALLOC_MEMORY(EVENT_MODEL_MAX_SIZE));
  auto* unpacked = static_cast<uint8_t*>(ALLOC_MEMORY(EVENT_MODEL_MAX_SIZE));
  EventModels = static_cast<Model**>(ALLOC_MEMORY(count * static_cast<int32_t>(sizeof(Model*))));
  int32_t result = 1;
  if (packed == nullptr || unpacked == nullptr || EventModels == nullptr) {
    NoMemoryForEventModels();
  } else {
    for (int32_t i = 0; i < count; ++i) {
      int32_t bytes = 0;
      if (!ReadLumpInt32(body, &bytes) || bytes <= 0 || bytes > EVENT_MODEL_MAX_SIZE || !ReadLumpBytes(body, packed, bytes)) {
        WriteDebugLogF("LoadEventModels: event model %d has a packed size of %d bytes, outside its lump or 512 KB.", i, bytes);
        result = 0;
        break;
      }
      // The unpacked length is known only afterwards, so the work happens in a shared buffer and
      // the model is then copied into a block of exactly that length.
      const int32_t length = UnpackModel(packed, bytes, unpacked, EVENT_MODEL_MAX_SIZE);
      if (length == 0) {
        WriteDebugLogF("LoadEventModels: event model %d does not unpack.", i);
        result = 0;
        break;
      }
      auto* model = static_cast<Model*>(ALLOC_MEMORY(length));
      if (model == nullptr) {
        NoMemoryForEventModels();
        break;
      }
      std::memcpy(model, unpacked, static_cast<size_t>(length));
      EventModels[i] = model;
      // Raised before PrepareModel, so that FreeEventModels also releases this model if
      // preparation fails. Entries from the count upwards are unset and must not be freed.
      EventModelCount = i + 1;
      if (!PrepareModel(model)) {
        WriteDebugLogF("LoadEventModels: event model %d borrows from model %d, which it cannot.", i, model->sourceIndex);
        result = 0;
        break;
      }
      ClassifyModelPlanes(model);
      FindSharedPlanes(model);
    }
  }
  FreeMemory(packed);
  FreeMemory(unpacked);
  // A failure on the very first model leaves the pointer array allocated with a count of 0; this
  // releases it too.
  if (EventModelCount == 0 || result == 0) FreeEventModels();
  return result;
}
