#include "car/carmodels.h"

// not built yet
int32_t PlayerCarType = 0;
TextureArea* CarShineArea = nullptr;
uint8_t CarShinePolygons[12][368] = {};

// not built yet
void InitCarModels() {}

// not built yet
void SetPlayerCarCosmetics() {}

// not built yet
void ProcessDentQueue() {}

// not built yet
void ApplyCarDents(int32_t) {}
