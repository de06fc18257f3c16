// Cheats: the secret car and the cheat toggles.
#pragma once

#include <cstdint>

extern int32_t SecretCarChoice;
extern int32_t CheatDoubleTorque;
extern int32_t CheatNoFelony;
extern int32_t CheatNoDamage;
extern int32_t CheatNoContactDamage;
extern int32_t CheatOverheadCamera;
extern int32_t CheatMaxFelony;
