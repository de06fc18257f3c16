#include "world/models.h"

// not built yet
Model** ModelTable = nullptr;
char* ModelNames = nullptr;

// not built yet
Model* FindModel(const char*) { return nullptr; }

// not built yet
int32_t FindModelIndex(const char*) { return -1; }

// not built yet
void FreeModelArea() {}
