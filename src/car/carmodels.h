// Car models, cosmetics and dents.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

extern int32_t PlayerCarType;              // the player's car model 0..17 (1 with the bomb box)
extern TextureArea* CarShineArea;           // "CARSHINE", null when the level has none
extern uint8_t CarShinePolygons[12][368];   // per model slot and polygon: 1 or 2 when shiny
// By model slot; slot 0 is the player's car type's built-in record.
extern CarCosmetics CarCosmeticsTable[CAR_MODEL_SLOT_COUNT];
// The built-in records of the player's car types.
extern const std::array<CarCosmetics, PLAYER_CAR_TYPE_COUNT> PlayerCarCosmetics;

// Level start: finds the car models for the 12 model slots and "CARSHINE".
void InitCarModels();
// Copies the cosmetics record of the player's car type over model slot 0
// (after the city's file is read); a type outside 0..17 takes type 0's.
void SetPlayerCarCosmetics();
// The cosmetics of a car's model slot; a slot outside 0..11 reads slot 0's.
const CarCosmetics& GetCarCosmetics(int32_t modelSlot);
// Applies the dents of every queued car (per tick).
void ProcessDentQueue();
// Re-shapes a car's mesh from its zone damage (dent index: slot - 1, -1 the
// player's car).
void ApplyCarDents(int32_t dentIndex);
// Queues a car's dents for the next ProcessDentQueue (dent index: slot - 1,
// -1 the player's car); a car is queued once.
void QueueCarDents(int32_t dentIndex);
