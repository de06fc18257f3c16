#include "car/damage.h"

// not built yet
void FreeDamageTexturePage() {}

// not built yet
void ResetHubcaps() {}
