// Car drawing: one car in the render frame, culled by the visible cells and
// the view, faded with distance, drawn as its dented mesh with turning wheels,
// lights and smoke, or far away as its low model alone. Also the gang car a
// mission script asks for, and the player's car sinking in deep water.
#pragma once

#include <cstdint>

#include "car/cars.h"
#include "core/mathtypes.h"

struct Model;

// One rotation per car slot, filled by the car drawer before the body is
// drawn: the car's matrix / 4096 with its first and third rows negated
// (drawing space mirrors physics x and z).
extern FloatMatrix CarRenderMatrices[CAR_SLOT_COUNT];
// The wheels' spin angles per car slot (front, rear), 12-bit, advanced each
// drawn frame while the game is not paused.
extern int32_t WheelSpinAngles[CAR_SLOT_COUNT][2];

// 1 once the player's car has sunk in deep water; starts the sink countdown.
extern int32_t CarSinking;
// Splashes the sinking player's car makes before it is gone.
extern int32_t SinkSplashCount;

constexpr float CAR_FADE_START = 1000.0f;       // fully drawn nearer than this
constexpr float CAR_FADE_END = 5500.0f;         // gone from here (fog: CAR_FOG_FADE_END)
constexpr float CAR_FOG_FADE_END = 1500.0f;
constexpr float CAR_LOW_DETAIL_DEPTH = 15000.0f;  // the low model alone beyond this
constexpr float CAR_DRAW_MARGIN = 1000.0f;        // not drawn beyond DrawDistance minus this
constexpr int32_t WHEEL_FAST_STEP = 500;          // spin steps beyond +-500 draw the blurred wheel
constexpr int32_t WHEEL_HUB_FIRST = 8;            // vertices 8..15: the hub square on both faces
constexpr int32_t WHEEL_MIN_VERTICES = 16;
constexpr float WHEEL_HUB_HALF = 72.0f;
constexpr int32_t GANG_CAR_MARK = 1;              // CarAiState::missionTarget of the gang car

// Draws one car and queues its lights: its slot, and its traffic record index
// or -1 (the player's car, and cars without a record, use model slot 0 and
// the player's mesh).
void DrawCar(int32_t slot, int32_t trafficIndex);
// The four wheels of a drawn car, turned by `matrix` (the car's render
// matrix), with the sphere test's visibility.
void DrawCarWheels(int32_t slot, const FloatMatrix& matrix, int32_t visibility);

// The fade of a car at a camera depth: 1 nearer than 1000, falling to 0 at
// 5500 (1500 in fog).
float GetCarFade(float depth);
// The wheel spin steps of a car this frame: forwardSpeed / 256 for both axles,
// -700 at the rear in a burnout, 0 for a locked wheel 0 (front) or 3 (rear).
void GetWheelSpinSteps(const CarState& car, int32_t* front, int32_t* rear);
// The model of wheel i (0 and 2 front, 1 and 3 rear) of a car at a spin
// step: clean within +-500, blurred beyond; the player's wheel whose hubcap
// 3 - i is gone shows its bare rim.
Model* ChooseWheelModel(int32_t slot, int32_t wheel, int32_t step);
// Rewrites the hub square of a wheel model (vertices 8..15) turned to a spin
// angle; nothing for a model of fewer than 16 vertices.
void TurnWheelHub(Model* wheel, int32_t angle);

// The lights the player's car shows while driven: brake or tail lights,
// reversing lights, an indicator side.
enum : uint32_t {
  PLAYER_LIGHT_BRAKE = 0x01,
  PLAYER_LIGHT_TAIL = 0x02,
  PLAYER_LIGHT_REVERSE = 0x04,
  PLAYER_LIGHT_INDICATE_0 = 0x08,  // steering right at town speed
  PLAYER_LIGHT_INDICATE_1 = 0x10,  // steering left
};
uint32_t ChoosePlayerLights(const CarState& car);

// The traffic car a mission's CREATEGANGCAR takes (marked as the gang car):
// the one already marked, else the first that drives in its lane undamaged,
// out of the player's sight, crossing or coming towards the player; its
// traffic index, or -1 when none will do.
int32_t CreateGangCar();

// Per tick, right after the physics step: the player's car in deep water
// (below the surface of a water cell) loses its drive and half its speed, and
// once its splashes are spent it has sunk (CarSinking).
void CheckPlayerCarSinking();
