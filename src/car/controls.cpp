#include "car/controls.h"

// not built yet
int32_t CruiseControlActive = 0;

// not built yet
void UpdatePlayerTyreEffects(int32_t) {}

// not built yet
void UpdateLeaderCarSkids(int32_t) {}

// not built yet
void CheckPlayerCarOverturned() {}
