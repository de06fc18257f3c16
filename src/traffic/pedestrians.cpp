#include "traffic/pedestrians.h"

// not built yet
int32_t PedestrianGameCounter = 0;

// not built yet
void InitPedestrians() {}

// not built yet
void UpdatePedestrians() {}

// not built yet
void DrawPedestrians() {}

// not built yet
void InitMotionCapture() {}

// not built yet
void FreeMotionCapture() {}

// not built yet
void ScarePedsNearCar(const CarState*) {}
