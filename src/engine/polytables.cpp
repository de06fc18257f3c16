#include "engine/polytables.h"

// not built yet
PolyRoutine GlidePolyTable[POLY_TYPE_COUNT] = {};
PolyRoutine GlidePolyTableNearClip[POLY_TYPE_COUNT] = {};
PolyRoutine GlidePolyTableFarClip[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTable[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTableNearClip[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTableFarClip[POLY_TYPE_COUNT] = {};

PolyRoutine* PolyRoutines = nullptr;
PolyRoutine* PolyRoutinesNearClip = nullptr;
PolyRoutine* PolyRoutinesFarClip = nullptr;

void SelectPolyRoutineTables(int32_t glide) {
  PolyRoutines = glide ? GlidePolyTable : D3DPolyTable;
  PolyRoutinesNearClip = glide ? GlidePolyTableNearClip : D3DPolyTableNearClip;
  PolyRoutinesFarClip = glide ? GlidePolyTableFarClip : D3DPolyTableFarClip;
}
