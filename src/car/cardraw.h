// Car drawing.
#pragma once

#include <cstdint>

#include "car/cars.h"
#include "core/mathtypes.h"

// One rotation per car slot, filled by the car drawer before the body is drawn.
extern FloatMatrix CarRenderMatrices[CAR_SLOT_COUNT];

// 1 once the player's car has sunk in deep water; starts the sink countdown.
extern int32_t CarSinking;
// Splashes the sinking player's car makes before it is gone.
extern int32_t SinkSplashCount;

// Draws one car and queues its lights; traffic record index or -1.
void DrawCar(int32_t slot, int32_t trafficIndex);
