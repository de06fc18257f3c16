// Street lamps.
#pragma once

// Per frame: street lamps around the player become dynamic lights.
void AddStreetLampLights();
// Frees the street-lamp lists and their cell table; harmless when none are loaded.
void FreeLampData();
