// Models and model lookup by name.
//
// Every solid thing of a city is a model of the level's model table: lump 1
// unpacks them back to back into the 4 MB model area, lump 12 names them,
// lump 13 brings the event models that event scripts move. Lookups by name
// are for set-up time; by index they are one table read.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/modelgeom.h"

struct Model;  // a model of the level's model area

constexpr int32_t MODEL_TABLE_SIZE = 1152;
constexpr int32_t MODEL_AREA_SIZE = 0x400000;           // 4 MB
constexpr int32_t PACKED_MODEL_MAX_SIZE = 0x20000;      // 128 KB
constexpr int32_t EVENT_MODEL_MAX_SIZE = 0x80000;       // 512 KB, packed or unpacked

// Draw flags (the model's uint16 at +2) the world reads.
enum : uint16_t {
  MODEL_HAS_EFFECTS = 0x0004,   // the city's model-effect table has rows for it
  MODEL_BLEND_LATE = 0x0008,    // render class 6
  MODEL_WATER_DETAIL = 0x0040,  // render class 5
  MODEL_WATER = 0x0080,         // render class 2; also a water surface for the ground queries
  MODEL_SHADOW = 0x0800,        // render class 3
  MODEL_BLEND = 0x1000,         // render class 4
};
// Kind flags (the model's uint32 at +8).
enum : uint32_t {
  MODEL_PALETTE19 = 0x0002,    // render class 7
  MODEL_BUILDING = 0x0100,     // its collision boxes shelter from rain and snow
  MODEL_SMASHABLE = 0x0400,    // breaks when a car hits it
  MODEL_NIGHT_ONLY = 0x0800,   // drawn only in a level loaded at night
  MODEL_LAMP_POST = 0x1000,    // sparks when hit at night
  MODEL_BUMPY = 0x4000,        // a bumpy surface for the ground queries
};

// In which pass the map draws a model.
enum RenderClass : uint8_t {
  RENDER_NEVER = 0,        // a night-only model of a day level
  RENDER_AT_ONCE = 1,      // while the map is walked
  RENDER_WATER = 2,        // deferred: water surfaces
  RENDER_SHADOW = 3,       // deferred: the shadow pass
  RENDER_BLEND = 4,        // deferred: the blended pass
  RENDER_WATER_DETAIL = 5, // at once, while the water option is on
  RENDER_BLEND_LATE = 6,   // deferred: the late blended pass
  RENDER_PALETTE19 = 7,    // deferred: last, with palette slot 19
};

extern uint8_t* ModelArea;                    // the unpacked level models (AllocMemory)
extern Model** ModelTable;                    // the level's models by index (0..3 the sky); null: none
extern int32_t ModelCount;                    // entries of ModelTable in use
extern char* ModelNames;                      // NUL-terminated names in model order (AllocMemory)
extern int32_t ModelNamesSize;                // bytes of the names block
extern ModelBoundsRecord ModelBounds[MODEL_TABLE_SIZE];  // by model index, from the load
extern uint8_t ModelRenderClass[MODEL_TABLE_SIZE];  // RenderClass by model index
extern int32_t ModelEnabled[MODEL_TABLE_SIZE];      // non-zero: drawn and solid
extern Model** EventModels;                   // the event models, each its own block (AllocMemory)
extern int32_t EventModelCount;

// The render class of a model with these flags, first match wins: shadow,
// late blend, blend, water, water detail, palette 19, night only (drawn at
// once only while NightActive), else at once.
uint8_t ChooseRenderClass(uint16_t drawFlags, uint32_t kindFlags);

// The level's model with exactly that name (case counting), or null.
Model* FindModel(const char* name);
// The index of the first model of that name in any letter case, or -1.
int32_t FindModelIndex(const char* name);
// Stores the switch of a model; returns its previous value (0 for an index
// outside the table, which changes nothing).
int32_t SetModelEnabled(int32_t index, int32_t value);

// Takes the model area (giving back one still held); null when memory runs out.
uint8_t* AllocModelArea();
// Gives the model area back and empties ModelTable, so that nothing points
// into freed memory; nothing when it is not held.
void FreeModelArea();
// Frees every event model and the table; the count becomes 0.
void FreeEventModels();

// The lump readers: 1, or 0 when the body is broken (a count or size that
// does not fit, a model the unpacker or the relocation refuses).
int32_t LoadLevelModels(FILE* file, int32_t size);  // lump 1
int32_t LoadModelNames(FILE* file, int32_t size);   // lump 12
int32_t LoadEventModels(FILE* file, int32_t size);  // lump 13
