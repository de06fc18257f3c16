// The road map, junctions and traffic lights.
#pragma once

#include <cstdint>

// Level lumps kept whole (AllocMemory): the ground surfaces, the packed road
// surface words and the packed road-cell maps.
extern uint8_t* GroundSurfaceBlob;
extern uint8_t* RoadSurfaceBlob;
extern uint8_t* RoadCellBlob;

// Traffic-light phases 1 and 3, timer 300 ticks.
void ResetTrafficLights();
// Per tick: advances the phases when the timer runs out.
void UpdateTrafficLights();
