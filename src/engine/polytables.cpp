#include "engine/polytables.h"

#include <array>

#include "engine/polygons.h"

namespace {

using Table = std::array<PolyRoutine, POLY_TYPE_COUNT>;

// One routine per kind (types 0-7, then 16-23); a translucent type shares its
// opaque twin's routine, and the types with bit 0x08 stay empty.
Table MakeTable(const std::array<PolyRoutine, 16>& kinds) {
  Table table{};
  for (int type = 0; type < POLY_TYPE_COUNT; type++) {
    if (!IsValidPolyType(static_cast<uint32_t>(type))) continue;
    const int kind = type & POLY_KIND_MASK;
    table[static_cast<size_t>(type)] = kinds[static_cast<size_t>((kind & 0x07) | (kind & POLY_LIT ? 8 : 0))];
  }
  return table;
}

std::array<PolyRoutine, 16> Every(PolyRoutine routine) {
  std::array<PolyRoutine, 16> kinds;
  kinds.fill(routine);
  return kinds;
}

void Install(PolyRoutine (&to)[POLY_TYPE_COUNT], const Table& from) {
  for (size_t i = 0; i < from.size(); i++) to[i] = from[i];
}

}  // namespace

PolyRoutine GlidePolyTable[POLY_TYPE_COUNT] = {};
PolyRoutine GlidePolyTableNearClip[POLY_TYPE_COUNT] = {};
PolyRoutine GlidePolyTableFarClip[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTable[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTableNearClip[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTableFarClip[POLY_TYPE_COUNT] = {};

PolyRoutine* PolyRoutines = nullptr;
PolyRoutine* PolyRoutinesNearClip = nullptr;
PolyRoutine* PolyRoutinesFarClip = nullptr;

// The tables are filled before main runs; nothing draws before that.
static const bool TablesFilled = [] {
  Install(GlidePolyTable,
          MakeTable({DrawPolyFlatTri, DrawPolyFlatQuad, DrawPolyGouraudTri, DrawPolyGouraudQuad, DrawPolyTexTri,
                     DrawPolyTexQuad, DrawPolyTexGouraudTri, DrawPolyTexGouraudQuad, DrawPolyLitFlatTri,
                     DrawPolyLitFlatQuad, DrawPolyLitGouraudTri, DrawPolyLitGouraudQuad, DrawPolyLitTexTri,
                     DrawPolyLitTexQuad, DrawPolyLitTexGouraudTri, DrawPolyLitTexGouraudQuad}));
  Install(D3DPolyTable,
          MakeTable({DrawPolyFlatTriD3D, DrawPolyFlatQuadD3D, DrawPolyGouraudTriD3D, DrawPolyGouraudQuadD3D,
                     DrawPolyTexTriD3D, DrawPolyTexQuadD3D, DrawPolyTexGouraudTriD3D, DrawPolyTexGouraudQuadD3D,
                     DrawPolyLitFlatTriD3D, DrawPolyLitFlatQuadD3D, DrawPolyLitGouraudTriD3D,
                     DrawPolyLitGouraudQuadD3D, DrawPolyLitTexTriD3D, DrawPolyLitTexQuadD3D,
                     DrawPolyLitTexGouraudTriD3D, DrawPolyLitTexGouraudQuadD3D}));
  // not built yet: the near-clip and far-clip routines; until then their
  // polygons are stepped over.
  Install(GlidePolyTableNearClip, MakeTable(Every(SkipPolyRecord)));
  Install(GlidePolyTableFarClip, MakeTable(Every(SkipPolyRecord)));
  Install(D3DPolyTableNearClip, MakeTable(Every(SkipPolyRecord)));
  Install(D3DPolyTableFarClip, MakeTable(Every(SkipPolyRecord)));
  return true;
}();

void SelectPolyRoutineTables(int32_t glide) {
  PolyRoutines = glide ? GlidePolyTable : D3DPolyTable;
  PolyRoutinesNearClip = glide ? GlidePolyTableNearClip : D3DPolyTableNearClip;
  PolyRoutinesFarClip = glide ? GlidePolyTableFarClip : D3DPolyTableFarClip;
}
