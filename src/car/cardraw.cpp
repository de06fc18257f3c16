#include "car/cardraw.h"

// not built yet
FloatMatrix CarRenderMatrices[CAR_SLOT_COUNT] = {};
int32_t CarSinking = 0;
int32_t SinkSplashCount = 15;

// not built yet
void DrawCar(int32_t, int32_t) {}
