// The credits roll.
#pragma once

#include <cstdint>

extern int32_t CreditsRollActive;  // the credits replay plays

void InitCreditsRoll();
// Per tick: scrolls the credits; per frame: draws them.
void AdvanceCreditsRoll();
void DrawCreditsRoll();
