#include "world/smash.h"

// not built yet
void UpdateSmashedObjects() {}

// not built yet
void DrawSmashedObjects(int32_t) {}
