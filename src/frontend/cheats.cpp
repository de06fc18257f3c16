/*
 * Defines the secret car choice and the cheat toggles, all starting at zero.
 */
#include "frontend/cheats.h"

// not built yet
int32_t SecretCarChoice = 0;
int32_t CheatDoubleTorque = 0;
int32_t CheatNoFelony = 0;
int32_t CheatNoDamage = 0;
int32_t CheatNoContactDamage = 0;
int32_t CheatOverheadCamera = 0;
int32_t CheatMaxFelony = 0;
