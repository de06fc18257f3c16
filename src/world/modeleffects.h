// Model effects and animated palettes.
#pragma once

// Level start: smashable models, lamp and billboard tints, effect models.
void InitModelEffects();
// Per tick: rotates the palette-cycling colour ranges.
void CyclePaletteColours();
