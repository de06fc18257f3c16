#include "traffic/police.h"

// not built yet
FelonyTable* Felonies = nullptr;
int32_t FelonyRating = 0;
int32_t LastFelonyKind = -1;
int32_t PursuerCount = 0;
int32_t WantedCopCount = 0;
int32_t MaxCops = 0;

// not built yet
const char* GetFelonyName(int32_t) { return nullptr; }

// not built yet
void InitPolice() {}

// not built yet
void UpdatePolice() {}

// not built yet
void CheckPlayerFelonies(FelonyTable*) {}

// not built yet
void ScarePedsNearPursuers() {}

// not built yet
void MarkPursuerWrecked(int32_t) {}

// not built yet
int32_t GetPursuerDamage(int32_t) { return 0; }
