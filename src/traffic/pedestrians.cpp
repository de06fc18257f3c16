#include "traffic/pedestrians.h"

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
