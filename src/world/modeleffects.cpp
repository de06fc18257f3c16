#include "world/modeleffects.h"

// not built yet
void InitModelEffects() {}

// not built yet
void CyclePaletteColours() {}
