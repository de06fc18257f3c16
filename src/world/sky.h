// The sky models.
#pragma once

#include <cstdint>

// Draws the four sky models around the camera.
void DrawSky();
// Scales the sky models and patches the sky page for the time of day.
void PrepareSkyModels();
// Colour of the sky models' colour-keyed polygons.
void SetSkyModelColours(uint8_t red, uint8_t green, uint8_t blue);
