/*
 * Builds six lookup tables of polygon routines, indexed by a record's type byte, and chooses which
 * three are active. The tables are filled once during static initialization;
 * SelectPolyRoutineTables then only repoints the active pointers. The renderers pick one of those
 * three by clip value and call through it for the polygons they draw.
 */
#include "engine/polytables.h"

#include <array>
#include <initializer_list>

#include "engine/farclip.h"
#include "engine/nearclip.h"
#include "engine/polygons.h"

namespace {

using Table = std::array<PolyRoutine, POLY_TYPE_COUNT>;

struct KindRoutine {
  uint8_t kind;
  PolyRoutine routine;
};

// Each listed kind's routine on its type and its translucent twin; the other
// valid types get `others`, and the types with bit 0x08 stay empty.
Table MakeTable(std::initializer_list<KindRoutine> kinds, PolyRoutine others = nullptr) {
  Table table{};
  for (int type = 0; type < POLY_TYPE_COUNT; type++)
    if (IsValidPolyType(static_cast<uint32_t>(type))) table[static_cast<size_t>(type)] = others;
  // Runs after the fill above, so a listed kind replaces `others`. Both twins can share one
  // routine because the blend mode arrives as a call argument.
  for (const KindRoutine& k : kinds) {
    table[k.kind] = k.routine;
    table[k.kind | POLY_TRANSLUCENT] = k.routine;
  }
  return table;
}

void Install(PolyRoutine (&to)[POLY_TYPE_COUNT], const Table& from) {
  for (size_t i = 0; i < from.size(); i++) to[i] = from[i];
}

}  // namespace

// These empty initializers are constant, so they take effect before the dynamic initializer below
// and cannot wipe what it writes.
PolyRoutine GlidePolyTable[POLY_TYPE_COUNT] = {};
PolyRoutine GlidePolyTableNearClip[POLY_TYPE_COUNT] = {};
PolyRoutine GlidePolyTableFarClip[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTable[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTableNearClip[POLY_TYPE_COUNT] = {};
PolyRoutine D3DPolyTableFarClip[POLY_TYPE_COUNT] = {};

PolyRoutine* PolyRoutines = nullptr;
PolyRoutine* PolyRoutinesNearClip = nullptr;
PolyRoutine* PolyRoutinesFarClip = nullptr;

// The tables are filled before main runs; nothing draws before that. The far
// tables step over the untextured gouraud kinds.
static const bool TablesFilled = [] {
// Token pasting builds the routine names, clip suffix before back end: a kind named Foo yields
// Foo, FooD3D, FooNearClip, FooNearClipD3D, FooFarClip and FooFarClipD3D.
#define GLIDE_ENTRY(name, kind) {kind, name},
#define D3D_ENTRY(name, kind) {kind, name##D3D},
#define GLIDE_NEAR_ENTRY(name, kind) {kind, name##NearClip},
#define D3D_NEAR_ENTRY(name, kind) {kind, name##NearClipD3D},
#define GLIDE_FAR_ENTRY(name, kind) {kind, name##FarClip},
#define D3D_FAR_ENTRY(name, kind) {kind, name##FarClipD3D},
  Install(GlidePolyTable, MakeTable({POLY_KINDS(GLIDE_ENTRY)}));
  Install(D3DPolyTable, MakeTable({POLY_KINDS(D3D_ENTRY)}));
  Install(GlidePolyTableNearClip, MakeTable({POLY_KINDS(GLIDE_NEAR_ENTRY)}));
  Install(D3DPolyTableNearClip, MakeTable({POLY_KINDS(D3D_NEAR_ENTRY)}));
  // WalkPolygons calls entries without a null test, so kinds not drawn here still need a routine
  // that advances the cursor.
  Install(GlidePolyTableFarClip, MakeTable({POLY_FAR_DRAWN_KINDS(GLIDE_FAR_ENTRY)}, SkipPolyRecord));
  Install(D3DPolyTableFarClip, MakeTable({POLY_FAR_DRAWN_KINDS(D3D_FAR_ENTRY)}, SkipPolyRecord));
#undef GLIDE_ENTRY
#undef D3D_ENTRY
#undef GLIDE_NEAR_ENTRY
#undef D3D_NEAR_ENTRY
#undef GLIDE_FAR_ENTRY
#undef D3D_FAR_ENTRY
  return true;
}();

// All three pointers must switch together, or models of different clip classes would go to
// different back ends.
void SelectPolyRoutineTables(int32_t glide) {
  PolyRoutines = glide ? GlidePolyTable : D3DPolyTable;
  PolyRoutinesNearClip = glide ? GlidePolyTableNearClip : D3DPolyTableNearClip;
  PolyRoutinesFarClip = glide ? GlidePolyTableFarClip : D3DPolyTableFarClip;
}
