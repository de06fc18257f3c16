// Models and model lookup by name.
#pragma once

#include <cstdint>

struct Model;  // a model of the level's model area

extern Model** ModelTable;  // the level's model pointers by model index
extern int32_t ModelCount;  // entries of ModelTable
extern char* ModelNames;    // the level's model names (AllocMemory)

// The level's model with exactly that name, or null.
Model* FindModel(const char* name);
// Its index in ModelTable, or -1.
int32_t FindModelIndex(const char* name);
// Frees the level's model area.
void FreeModelArea();
