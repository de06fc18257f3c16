// Car models, cosmetics and dents.
//
// Every car is drawn from one of twelve model slots: a clean, a damaged and a
// low-detail model of the level, and a cosmetics record of the city's .COS
// file. Each car keeps its own copy of its model's vertices and planes (and,
// for traffic, polygons): its dents move the vertices of its six damage zones
// from the clean shape towards the damaged model's, in proportion to the
// zone's damage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/mathtypes.h"
#include "engine/modelprep.h"

struct Model;
struct TextureArea;

// A point of a cosmetics record in drawing space (the car model's space, x and
// z of the opposite sign to the physics space).
struct CosmeticsPoint {
  float x, y, z, pad;
};

// A point in the physics space of the car (y up), with a spare word.
struct CosmeticsShortPoint {
  int16_t x, y, z, pad;
};

// The per-model record of the city's .COS file, 364 bytes: light and effect
// points, the wheel and hull points of the physics, the drive torque and the
// car box.
struct CarCosmetics {
  CosmeticsPoint headlightPoints[2];
  CosmeticsPoint indicatorPoints[4];   // front side 0, front side 1, rear side 0, rear side 1
  CosmeticsPoint rearLightPoints[2];   // brake and tail lights
  CosmeticsPoint reversingLightPoint;
  CosmeticsPoint unusedPoint;
  CosmeticsPoint sirenPoint;           // its y is the height of the siren lights
  CosmeticsPoint exhaustPoint;
  CosmeticsPoint engineSmokePoint;
  CosmeticsPoint enginePuffPoint;
  CosmeticsShortPoint wheelPoints[4];  // physics space; wheel 0's y is the ride height (negative)
  int16_t torque;                      // drive torque of the model
  uint16_t lightFlags;
  CosmeticsShortPoint hullPoints[12];  // physics space; 0..3 are the bottom corners
  int16_t halfWidth;
  int16_t halfHeight;
  int16_t halfLength;
  int16_t spare;
};
static_assert(sizeof(CosmeticsPoint) == 16 && sizeof(CosmeticsShortPoint) == 8);
static_assert(sizeof(CarCosmetics) == 364);
static_assert(offsetof(CarCosmetics, headlightPoints) == 0);
static_assert(offsetof(CarCosmetics, indicatorPoints) == 32);
static_assert(offsetof(CarCosmetics, rearLightPoints) == 96);
static_assert(offsetof(CarCosmetics, reversingLightPoint) == 128);
static_assert(offsetof(CarCosmetics, unusedPoint) == 144);
static_assert(offsetof(CarCosmetics, sirenPoint) == 160);
static_assert(offsetof(CarCosmetics, exhaustPoint) == 176);
static_assert(offsetof(CarCosmetics, engineSmokePoint) == 192);
static_assert(offsetof(CarCosmetics, enginePuffPoint) == 208);
static_assert(offsetof(CarCosmetics, wheelPoints) == 224);
static_assert(offsetof(CarCosmetics, torque) == 256);
static_assert(offsetof(CarCosmetics, lightFlags) == 258);
static_assert(offsetof(CarCosmetics, hullPoints) == 260);
static_assert(offsetof(CarCosmetics, halfWidth) == 356);
static_assert(offsetof(CarCosmetics, halfHeight) == 358);
static_assert(offsetof(CarCosmetics, halfLength) == 360);
static_assert(offsetof(CarCosmetics, spare) == 362);

constexpr int32_t CAR_MODEL_SLOT_COUNT = 12;  // 0 player, 1 police, 2 bad guy, 3..11 civilians
constexpr int32_t PLAYER_CAR_TYPE_COUNT = 18;
constexpr int32_t PLAYER_POLICE_CAR_TYPE = 10;
constexpr int32_t POLICE_MODEL_SLOT = 1;
constexpr int32_t CAR_DAMAGE_ZONES = 6;
constexpr int32_t CAR_MESH_COUNT = 66;                    // by slot: dent index + 1
constexpr int32_t CAR_MODEL_MAX_VERTICES = 260;
constexpr int32_t CAR_MODEL_MAX_POLYGONS = 368;
constexpr int32_t CAR_MODEL_POLYGON_BYTES = 38272;        // 368 of the largest record
constexpr int32_t DENT_LIST_SIZE = 80;
constexpr uint8_t DENT_LIST_END = 0xFF;
constexpr int32_t DENT_LEVEL_UNDAMAGED = 50;
constexpr uint8_t MESH_REFILL = 0xFF;
constexpr int32_t COSMETICS_FILE_SIZE = CAR_MODEL_SLOT_COUNT * 364;  // 4368
constexpr int32_t DENT_FILE_SIZE = 14592;                 // the three tables below

extern int32_t PlayerCarType;              // the player's car model 0..17 (1 with the bomb box)
extern TextureArea* CarShineArea;           // "CARSHINE", null when the level has none
// The .DEN file's tables, by model slot (slot 0's first two replaced at level
// start by the player's car type's built-in ones):
// the vertices of each damage zone (DENT_LIST_END ends a list),
extern uint8_t DentZoneVertices[CAR_MODEL_SLOT_COUNT][CAR_DAMAGE_ZONES][DENT_LIST_SIZE];
// each polygon's shine class (0 none, 1 or 2 shiny),
extern uint8_t CarShinePolygons[CAR_MODEL_SLOT_COUNT][CAR_MODEL_MAX_POLYGONS];
// each polygon's damage group: 0, or 1..6 for the zone group that switches a
// traffic car's polygon to its damaged model's.
extern uint8_t CarDamageGroups[CAR_MODEL_SLOT_COUNT][CAR_MODEL_MAX_POLYGONS];
// By model slot; slot 0 is the player's car type's built-in record.
extern CarCosmetics CarCosmeticsTable[CAR_MODEL_SLOT_COUNT];
// The built-in records of the player's car types.
extern const std::array<CarCosmetics, PLAYER_CAR_TYPE_COUNT> PlayerCarCosmetics;
// The built-in dent zones and shine classes of the player's car types (the
// shape every player car model of a level is built to).
extern const uint8_t (&PlayerCarDentZones)[PLAYER_CAR_TYPE_COUNT][CAR_DAMAGE_ZONES][DENT_LIST_SIZE];
extern const uint8_t (&PlayerCarShineClasses)[PLAYER_CAR_TYPE_COUNT][CAR_MODEL_MAX_POLYGONS];

// The level's car models by model slot (null: missing or too large); the
// player's low model is its clean one.
extern Model* CleanCarModels[CAR_MODEL_SLOT_COUNT];
extern Model* DamagedCarModels[CAR_MODEL_SLOT_COUNT];
extern Model* LowCarModels[CAR_MODEL_SLOT_COUNT];
// (damaged vertex - clean vertex) / 4096 per vertex of each slot's clean model.
extern FloatVector DentDeltas[CAR_MODEL_SLOT_COUNT][CAR_MODEL_MAX_VERTICES];
// Bytes of each slot's clean polygon records.
extern int32_t CarPolygonDataSizes[CAR_MODEL_SLOT_COUNT];

// One car's own copy of its model.
struct CarMesh {
  FloatVector vertices[CAR_MODEL_MAX_VERTICES];
  ModelPlane planes[CAR_MODEL_MAX_POLYGONS];
  alignas(8) uint8_t polygons[CAR_MODEL_POLYGON_BYTES];  // traffic cars only
  uint8_t modelSlot;   // the slot last filled from; MESH_REFILL after a dent: the next reset fills it again
  int8_t filledFrom;   // the slot whose shape it holds (its polygons too, for traffic), -1 none
  int32_t dentLevel;   // DENT_LEVEL_UNDAMAGED .. 0
};
extern CarMesh CarMeshes[CAR_MESH_COUNT];

// PlayerCarType where it indexes a table of the car types: a type outside
// 0..17 reads as 0, with a log line naming the caller.
int32_t GetPlayerCarTypeIndex(const char* caller);
// Game start: reads the city's .COS file into CarCosmeticsTable and its .DEN
// file into the three dent tables. A missing or short file is logged and its
// tables keep what they held.
void LoadCosmeticsAndDenting();
// Copies the cosmetics record of the player's car type over model slot 0
// (after the city's file is read).
void SetPlayerCarCosmetics();
// The cosmetics of a car's model slot; a slot outside 0..11 reads slot 0's.
const CarCosmetics& GetCarCosmetics(int32_t modelSlot);
// Level start: the car models of the twelve slots (a missing one shows the
// level-data box and stays null), "CARSHINE", slot 0's built-in dent tables,
// the dent deltas and polygon sizes, the damage texture page, and a fresh
// mesh for the player's car.
void InitCarModels();
// Empties the models, deltas, meshes and the dent queue.
void ClearDentingState();
// The model slot of a dent index (-1 the player's car: 0; else the traffic
// record's); -1 for an index outside -1..64 or a record's slot outside 0..11.
int32_t GetDentModelSlot(int32_t dentIndex);
// A fresh, undented mesh of the car's model slot (dent index: slot - 1, -1 the
// player's car). A traffic car given the same model again keeps its mesh
// unless it was dented since.
void ResetCarDents(int32_t dentIndex);
// Re-shapes a car's mesh from its zone damage.
void ApplyCarDents(int32_t dentIndex);
// Queues a car's dents for the next ProcessDentQueue; a car is queued once.
void QueueCarDents(int32_t dentIndex);
// Applies the dents of every queued car, the last queued first (per tick,
// after the physics step).
void ProcessDentQueue();
// The cars waiting in the dent queue, in queue order.
int32_t GetDentQueue(const int32_t** entries);
