#include "mission/smashscore.h"

// not built yet
void InitSmashScore() {}
