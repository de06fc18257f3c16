#include "world/level.h"

// not built yet
int32_t LoadLevel() { return 0; }

// not built yet
void LoadCosmeticsAndDenting() {}
