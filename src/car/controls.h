// The player's controls applied to the car (and the chase leader's recorded
// ones): steering, drive and brake torque, handbrake, burnout, cruise control and
// horn; the tyre effects around the physics step; the overturned timer.
#pragma once

#include <array>
#include <cstdint>

extern int32_t CruiseSpeed;        // the speed cruise control holds, 0 = off
extern int32_t HornVolume;         // volume of sound channel 2, -10000..0
extern int32_t SirenOn;            // the player's police car has its siren on
extern int32_t HornToggleLatch;    // the horn bit toggled the siren and is still held
extern int32_t OverturnedTicks;    // ticks with at most two wheels down
extern int32_t TakeOffCountdown;   // ticks of take-off dust after all four wheels left the ground
extern int32_t TakeOffArmed;       // the next take-off gets its dust and spin
extern int32_t SkidActive;         // the player's tyres skid this tick
extern int32_t SkidRearOnly;       // ... only the rear ones
// Steering by |analogue position| 0..31.
extern const std::array<int32_t, 32> AnalogSteeringTable;

// Turns this tick's control bits into slot 0's or slot 65's driving inputs.
void ApplyCarControls(int32_t slot, uint32_t controlBits);
// Skid sound, skid marks, dust and sparks of the player's car (slot 0), per tick.
void UpdatePlayerTyreEffects(int32_t slot);
// Skid marks of the chase leader (slot 65), per tick.
void UpdateLeaderCarSkids(int32_t slot);
// Counts ticks with at most two wheels down; past the limit the mission fails.
void CheckPlayerCarOverturned();
