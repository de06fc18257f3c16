// The sky models.
#pragma once

#include <cstdint>

extern int32_t SkyHeading;      // the sky's turn about y (0 from game start)
extern int32_t SkyModelsReady;  // 1 once PrepareSkyModels found models 0-3

// Draws the four sky models around the camera.
void DrawSky();
// Scales the sky models and patches the sky page for the time of day.
void PrepareSkyModels();
// The palette slot of the city's sky for the time of day and the weather.
int32_t GetSkyPalette();
// Colour of the sky models' colour-keyed polygons.
void SetSkyModelColours(uint8_t red, uint8_t green, uint8_t blue);
