// The level file and its lumps.
#pragma once

#include <cstdint>

struct PositionPairRecord;  // one record of the position-pair lumps

// The two blocks the position-pair reader keeps until game end (AllocMemory).
extern PositionPairRecord* PositionPairBuffers[2];

// Opens the current city's level file, reads its lumps and runs the post-load
// set-ups; 1, or 0 when no level file can be opened.
int32_t LoadLevel();
// Reads the city's car cosmetics file and the dent table.
void LoadCosmeticsAndDenting();
