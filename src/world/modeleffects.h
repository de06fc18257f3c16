// Model effects and animated palettes.
#pragma once

#include <cstdint>

extern int32_t PaletteCyclingActive;  // the palette-cycling colour ranges rotate

// Level start: smashable models, lamp and billboard tints, effect models.
void InitModelEffects();
// Per tick: rotates the palette-cycling colour ranges.
void CyclePaletteColours();
