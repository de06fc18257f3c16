#include "traffic/chairs.h"

// not built yet
void ResetChairPool() {}

// not built yet
void UpdateChairs() {}

// not built yet
void FreeChairs() {}
