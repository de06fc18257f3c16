// The polygon routine tables: one routine per PolyRecord type byte, in three
// clip classes for each back end, and the pointers that pick the active three.
#pragma once

#include <cstdint>

#include "engine/modelprep.h"

// Draws the record at the polygon cursor with a blend mode and moves the cursor on.
using PolyRoutine = void (*)(uint8_t blendMode);

extern PolyRoutine GlidePolyTable[POLY_TYPE_COUNT];
extern PolyRoutine GlidePolyTableNearClip[POLY_TYPE_COUNT];
extern PolyRoutine GlidePolyTableFarClip[POLY_TYPE_COUNT];
extern PolyRoutine D3DPolyTable[POLY_TYPE_COUNT];
extern PolyRoutine D3DPolyTableNearClip[POLY_TYPE_COUNT];
extern PolyRoutine D3DPolyTableFarClip[POLY_TYPE_COUNT];

// The tables of the running back end, chosen when the 3D screen opens; null before.
extern PolyRoutine* PolyRoutines;
extern PolyRoutine* PolyRoutinesNearClip;
extern PolyRoutine* PolyRoutinesFarClip;

// Points the three active tables at the Glide family (glide non-zero) or the Direct3D family.
void SelectPolyRoutineTables(int32_t glide);
