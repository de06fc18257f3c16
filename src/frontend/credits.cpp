#include "frontend/credits.h"

// not built yet
int32_t CreditsRollActive = 0;

// not built yet
void InitCreditsRoll() {}

// not built yet
void AdvanceCreditsRoll() {}

// not built yet
void DrawCreditsRoll() {}
