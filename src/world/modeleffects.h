// Model effects and animated palettes.
#pragma once

#include <cstdint>

struct MapObject;
struct Model;

extern int32_t PaletteCyclingActive;  // the palette-cycling colour ranges rotate

// Level start: smashable models, lamp and billboard tints, effect models.
void InitModelEffects();
// Draws a model that has effects (MODEL_HAS_EFFECTS) in place of the map's
// drawing of its object; `seen` is the object's sphere test.
void DrawModelEffects(const Model* model, MapObject* object, int32_t seen);
// Per tick: rotates the palette-cycling colour ranges.
void CyclePaletteColours();
