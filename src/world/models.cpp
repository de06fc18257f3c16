#include "world/models.h"

// not built yet
Model** ModelTable = nullptr;
int32_t ModelCount = 0;
char* ModelNames = nullptr;

// not built yet
Model* FindModel(const char*) { return nullptr; }

// not built yet
int32_t FindModelIndex(const char*) { return -1; }

// not built yet
void FreeModelArea() {}
