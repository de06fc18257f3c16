// Smashable objects.
#pragma once

#include <cstdint>

// Per tick: moves the smashed objects.
void UpdateSmashedObjects();
// Per frame: pass 0 the models without the blended flag, 1 those with it.
void DrawSmashedObjects(int32_t pass);
