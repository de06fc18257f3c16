// Civilian traffic, the chase leader and the start positions.
#pragma once

#include <cstdint>

extern int32_t ChaseLeaderCaught;  // the chase leader was caught
extern int32_t ChaseLeaderLost;    // the chase leader got away

// Level start: the ring of road cells where traffic spawns.
void BuildTrafficSpawnRing();
// Level start: the player's (and the chase leader's) start state.
void InitStartCars();
// Level start: clears the traffic tables and the chase-end flags.
void InitTraffic();
// Per tick: each traffic car's state handler, and spawns.
void UpdateTraffic();
// Per frame: the traffic cars within the draw distance.
void DrawTrafficCars();
