#include "world/modeleffects.h"

// not built yet
int32_t PaletteCyclingActive = 0;

// not built yet
void InitModelEffects() {}

// not built yet
void CyclePaletteColours() {}

// not built yet
void DrawModelEffects(const Model*, MapObject*, int32_t) {}
