#include "car/carmodels.h"

// not built yet
int32_t PlayerCarType = 0;
TextureArea* CarShineArea = nullptr;
uint8_t CarShinePolygons[12][368] = {};

CarCosmetics CarCosmeticsTable[CAR_MODEL_SLOT_COUNT] = {};

// not built yet
void InitCarModels() {}

void SetPlayerCarCosmetics() {
  const int32_t type = PlayerCarType >= 0 && PlayerCarType < PLAYER_CAR_TYPE_COUNT ? PlayerCarType : 0;
  CarCosmeticsTable[0] = PlayerCarCosmetics[type];
}

const CarCosmetics& GetCarCosmetics(int32_t modelSlot) {
  if (modelSlot < 0 || modelSlot >= CAR_MODEL_SLOT_COUNT) modelSlot = 0;
  return CarCosmeticsTable[modelSlot];
}

// not built yet
void ProcessDentQueue() {}

// not built yet
void ApplyCarDents(int32_t) {}

// not built yet
void QueueCarDents(int32_t) {}
