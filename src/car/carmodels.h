// Car models, cosmetics and dents.
#pragma once

#include <cstdint>

struct TextureArea;

extern int32_t PlayerCarType;              // the player's car model (1 with the bomb box)
extern TextureArea* CarShineArea;           // "CARSHINE", null when the level has none
extern uint8_t CarShinePolygons[12][368];   // per model slot and polygon: 1 or 2 when shiny

// Level start: finds the car models for the 12 model slots and "CARSHINE".
void InitCarModels();
// Copies the cosmetics record of the player's car type over model slot 0.
void SetPlayerCarCosmetics();
// Applies the dents of every queued car (per tick).
void ProcessDentQueue();
// Moves a car's damage-zone vertices by its damage values; -1 for every car.
void ApplyCarDents(int32_t slot);
