// Player controls applied to the car: tyre effects, leader skids, the flip timer.
#pragma once

#include <cstdint>

extern int32_t CruiseControlActive;  // 1 while the player's cruise control is on

// Skid sound, skid marks, dust and sparks of the player's car (slot 0), per tick.
void UpdatePlayerTyreEffects(int32_t slot);
// Skid marks of the chase leader (slot 65), per tick.
void UpdateLeaderCarSkids(int32_t slot);
// Counts ticks with at most two wheels down; past the limit the mission fails.
void CheckPlayerCarOverturned();
