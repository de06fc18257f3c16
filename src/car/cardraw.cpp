#include "car/cardraw.h"

// not built yet
FloatMatrix CarRenderMatrices[CAR_SLOT_COUNT] = {};
int32_t CarSinking = 0;

// not built yet
void DrawCar(int32_t, int32_t) {}
