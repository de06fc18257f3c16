#include "car/cars.h"

// not built yet
CarState Cars[CAR_SLOT_COUNT] = {};
int32_t PlayerCarIndex = 0;
int32_t PlayerDamageTotal = 0;
int32_t ActiveCarCount = 0;
int32_t WaterWavePhase = 0;

// not built yet
void ResetAllCars() {}

// not built yet
void UpdatePlayerDamageTotal() {}
