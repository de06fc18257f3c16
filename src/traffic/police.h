// Police pursuit, the felony rating and police sight.
#pragma once

#include <cstdint>

struct FelonyTable;  // the felony table

extern FelonyTable* Felonies;
extern int32_t FelonyRating;
extern int32_t LastFelonyKind;  // -1: none observed
extern int32_t PursuerCount;
extern int32_t WantedCopCount;
extern int32_t MaxCops;

// The names of the felony kinds, for the debug line; null for an unknown kind.
const char* GetFelonyName(int32_t kind);

// Level start: police grid, counters, pursuer states, felony state.
void InitPolice();
// Per tick: police sight, felony rating, wanted cops and spawns.
void UpdatePolice();
// Per tick: registers the player's offences.
void CheckPlayerFelonies(FelonyTable* felonies);
// Per tick: police sirens scatter pedestrians.
void ScarePedsNearPursuers();
// Takes a pursuer out of the chase for good (its car was wrecked).
void MarkPursuerWrecked(int32_t pursuer);
// A pursuer's damage: the sum of its car's zones (0 while the police cannot
// be hurt); 0 for a pursuer that does not exist.
int32_t GetPursuerDamage(int32_t pursuer);
