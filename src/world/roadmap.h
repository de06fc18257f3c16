// The road map, junctions and traffic lights.
#pragma once

// Traffic-light phases 1 and 3, timer 300 ticks.
void ResetTrafficLights();
// Per tick: advances the phases when the timer runs out.
void UpdateTrafficLights();
