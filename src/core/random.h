// The game's own random numbers, repeatable from their seeds.
//
// Everything a replay must repeat draws from here. World effects use the C
// library's rand instead, so that they never move this sequence.
#pragma once

#include <cstdint>

extern uint32_t GameRandomLcg;  // the multiplicative congruential state
extern uint32_t GameRandomXor;  // the xor-shift state

// Seeds both generators (game start: 54321 and 217265). Each state gets bit 0
// set, except that a 0 stays 0; the xor-shift state keeps only b's low 11 bits.
void SeedGameRandom(uint32_t a, uint32_t b);
// While this returns 1 the numbers stand still: GetGameRandom gives the tick it
// wrote instead and leaves both states alone. The game loop installs the chase
// test (a chase recorded or played back holds them); null: they never do.
extern int32_t (*GameRandomHold)(int32_t* tick);

// The next number, 0..0x7FFFFFFF. While GameRandomHold holds the numbers it is
// the tick instead (masked to 0..0x7FFFFFFF) and the states stand still, so a
// chase and its playback see the same numbers at the same ticks.
int32_t GetGameRandom();
// GetGameRandom() reduced to 0..n-1; 0 when n <= 0 (a count from data may be 0).
// It draws a number either way, so the sequence never depends on n.
int32_t GetGameRandomBelow(int32_t n);
// The quadrant nearest a 12-bit angle: ((angle + 512) & 4095) >> 10.
int32_t GetAngleQuadrant(int32_t angle);
