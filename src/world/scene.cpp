// The scene drawing: the objects of the visible cells, drawn at once or
// deferred by render class to the water, shadow, blend, late-blend and
// palette-19 passes, and the litter spots collected on the way.
#include <cstring>

#include "camera/camera.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/glide.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"
#include "engine/polygons.h"
#include "engine/polytables.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/viewplanes.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "world/daynight.h"
#include "world/map.h"
#include "world/modeleffects.h"
#include "world/models.h"

MapObject* WaterObjectList[MAP_LIST_SIZE] = {};
MapObject* ShadowObjectList[MAP_LIST_SIZE] = {};
MapObject* BlendObjectList[MAP_LIST_SIZE] = {};
MapObject* LateBlendObjectList[MAP_LIST_SIZE] = {};
MapObject* Palette19ObjectList[PALETTE19_LIST_SIZE] = {};
int32_t WaterObjectCount = 0;
int32_t ShadowObjectCount = 0;
int32_t BlendObjectCount = 0;
int32_t BlendedObjectCount = 0;
int32_t Palette19ObjectCount = 0;
MapObject* LitterSpots[LITTER_SPOT_COUNT] = {};
int32_t LitterSpotCursor = 0;
int32_t LitterCounterDrawn = 0;
int32_t LitterCounterLevel = 0;

static constexpr int32_t HEADING_MASK = 4095;
static constexpr int32_t RIGHT_ANGLE_BITS = 0x3FF;
static constexpr int32_t HEADINGS_PER_SPAN = 16;
static constexpr int32_t FAR_CLIP_MIN_HEIGHT = 199;  // shorter models never need the far clip
static constexpr float SHADOW_LIFT = 4.0f;
static constexpr int32_t PALETTE_MAP = 1;
static constexpr int32_t PALETTE_CYCLING = 19;
static constexpr uint8_t BLEND_OVERRIDE_LATE = 2;
// Draw flags (Model::shapeFlags) the drawer reads besides the models' own.
static constexpr uint16_t DRAW_LITTER_SPOT = 0x4000;  // with kind 0x2000: a litter spot of each frame
static constexpr uint16_t DRAW_FLAT_DECAL = 0x2000;
static constexpr uint16_t DRAW_LEVEL_LITTER = 0x0400;  // with kind 0x0080: a litter spot of the level
static constexpr uint32_t KIND_LITTER_SPOT = 0x2000;
static constexpr uint32_t KIND_LEVEL_LITTER = 0x0080;

// The model an object shows, or null when its index names none.
static const Model* ObjectModel(const MapObject* object) {
  if (object->model < 0 || object->model >= ModelCount || ModelTable == nullptr) return nullptr;
  return ModelTable[object->model];
}

static void CountLitterSpot(MapObject* object, const Model* model) {
  int32_t* counter = nullptr;
  if ((model->shapeFlags & DRAW_LITTER_SPOT) && (model->kindFlags & KIND_LITTER_SPOT)) counter = &LitterCounterDrawn;
  else if ((model->shapeFlags & DRAW_LEVEL_LITTER) && (model->kindFlags & KIND_LEVEL_LITTER)) counter = &LitterCounterLevel;
  if (counter == nullptr) return;
  const bool due = *counter % 16 == 0;
  ++*counter;
  if (due && LitterSpotCursor >= 0 && LitterSpotCursor < LITTER_SPOT_COUNT) LitterSpots[LitterSpotCursor++] = object;
}

// The steps every object's drawing shares: the view test, the model effects,
// the litter spots and the camera-space position. False when nothing more is drawn.
struct PlacedDraw {
  const Model* model;
  FloatVector position;  // camera space
  int32_t seen;          // the sphere test's result
  uint8_t clip;
};

static bool PrepareObjectDraw(MapObject* object, PlacedDraw* draw) {
  const Model* model = ObjectModel(object);
  if (model == nullptr) return false;
  const FloatVector at = {object->x, object->y, object->z, 1.0f};
  const int32_t seen = TestSphereInViewFar(at, model->radius);
  if (seen == 0) return false;
  if (model->shapeFlags & MODEL_HAS_EFFECTS) {
    DrawModelEffects(model, object, seen);
    return false;
  }
  CountLitterSpot(object, model);
  draw->model = model;
  draw->position = {at.x - CameraPosition.x, at.y - CameraPosition.y, at.z - CameraPosition.z, 1.0f};
  CurrentMatrix = &CameraMatrixTransposed;
  MultiplyVectorMatrix(&draw->position);
  draw->seen = seen;
  draw->clip = GetMapObjectClipMode(seen, ModelBounds[object->model].heightTruncated);
  return true;
}

uint8_t GetMapObjectClipMode(int32_t seen, int32_t boundingHeight) {
  if (seen == 2) return 1;
  if (seen == 3) return boundingHeight > FAR_CLIP_MIN_HEIGHT ? 2 : 0;
  return 0;
}

static bool IsQuarterTurn(const Model* model, int32_t heading) {
  return !(model->shapeFlags & MODEL_FACES_CAMERA) && (heading & RIGHT_ANGLE_BITS) == 0 &&
         (model->shapeFlags & (MODEL_AXIS_PLANES | MODEL_ONLY_AXIS_PLANES));
}

void DrawMapObject(MapObject* object) {
  PlacedDraw d{};
  if (!PrepareObjectDraw(object, &d)) return;
  const uint16_t flags = d.model->shapeFlags;
  if (!(flags & MODEL_FACES_CAMERA) && (flags & (DRAW_FLAT_DECAL | DRAW_LEVEL_LITTER)) && d.model->polygonCount == 1)
    DrawModelFirstPolygon(d.model, object->heading, d.position, d.seen == 2 ? 1 : 0);
  else if (IsQuarterTurn(d.model, object->heading))
    DrawModelQuarterTurn(d.model, object->heading, d.position, d.clip);
  else
    DrawModelAtHeading(d.model, object->heading, d.position, d.clip);
  CurrentMatrix = &CameraMatrixTransposed;
}

void DrawDeferredMapObject(MapObject* object) {
  PlacedDraw d{};
  if (!PrepareObjectDraw(object, &d)) return;
  if (d.model->shapeFlags & MODEL_WATER)
    DrawSeaModel(const_cast<Model*>(d.model), object->heading, d.position, d.seen == 2 ? 1 : 0);
  else if (IsQuarterTurn(d.model, object->heading))
    DrawModelQuarterTurn(d.model, object->heading, d.position, d.clip);
  else
    DrawModelAtHeading(d.model, object->heading, d.position, d.clip);
  CurrentMatrix = &CameraMatrixTransposed;
}

// --- the walk -------------------------------------------------------------------------

template <int32_t N>
static void AppendToList(MapObject* (&list)[N], int32_t* count, MapObject* object) {
  // A full list drops the rest of the frame's objects of its class.
  if (*count < N) list[(*count)++] = object;
}

static void VisitObject(MapObject* object) {
  if (object->frameStamp == FrameCount3D || object->hidden) return;
  const Model* model = ObjectModel(object);
  if (model != nullptr && ModelEnabled[object->model]) {
    switch (ModelRenderClass[object->model]) {
      case RENDER_AT_ONCE: DrawMapObject(object); break;
      case RENDER_WATER_DETAIL:
        if (WaterEnabled) DrawMapObject(object);
        break;
      case RENDER_WATER: AppendToList(WaterObjectList, &WaterObjectCount, object); break;
      case RENDER_SHADOW: AppendToList(ShadowObjectList, &ShadowObjectCount, object); break;
      case RENDER_BLEND: AppendToList(BlendObjectList, &BlendObjectCount, object); break;
      case RENDER_BLEND_LATE: AppendToList(LateBlendObjectList, &BlendedObjectCount, object); break;
      case RENDER_PALETTE19: AppendToList(Palette19ObjectList, &Palette19ObjectCount, object); break;
      default: break;
    }
  }
  // Stamped also when it was not drawn: it is not met again this frame.
  object->frameStamp = FrameCount3D;
}

// The chain of a window cell. Cells off the map, and cells whose region is
// not the one resident in their slot, hold nothing.
static void VisitCell(int32_t dx, int32_t dz) {
  const int32_t cx = CameraCellRecord.cellX + dx, cz = CameraCellRecord.cellZ + dz;
  const int32_t slot = GetResidentCellSlot(cx, cz);
  if (slot < 0) return;
  const int32_t cell = slot * RegionSize * RegionSize + (cz % RegionSize) * RegionSize + cx % RegionSize;
  for (int32_t link = CellFirstLinks[cell]; link != -1; link = CellLinks[link].next) VisitObject(&MapObjects[CellLinks[link].object]);
}

static void WalkVisibleCells() {
  if (CellFirstLinks == nullptr || CellLinks == nullptr || MapObjects == nullptr) return;
  if (CameraMode == CAMERA_FREE) {
    // The free camera may look anywhere: every cell of the 30 x 30 block around it.
    for (int32_t dz = -VIEW_HALF_CELLS; dz < VIEW_HALF_CELLS; ++dz)
      for (int32_t dx = -VIEW_HALF_CELLS; dx < VIEW_HALF_CELLS; ++dx) VisitCell(dx, dz);
    return;
  }
  if (CurrentCellSpans == nullptr) return;
  const CellSpanTable& spans = CurrentCellSpans[(CameraAngles.y & HEADING_MASK) / HEADINGS_PER_SPAN];
  if (spans.firstRow < 0) return;
  for (int32_t row = spans.firstRow; row < spans.firstRow + spans.rowCount && row < VIEW_WINDOW_CELLS; ++row) {
    const CellSpanRow& span = spans.rows[row];
    if (span.start < 0) continue;
    for (int32_t column = span.start; column < span.start + span.count && column < VIEW_WINDOW_CELLS; ++column)
      if (ViewCellMask[row * VIEW_WINDOW_CELLS + column]) VisitCell(column - VIEW_HALF_CELLS, row - VIEW_HALF_CELLS);
  }
}

// --- the passes ---------------------------------------------------------------------------

static void ForceAlphaResend() {
  CurrentColorCombine = STATE_UNKNOWN;
  CurrentBlendMode = BLEND_MODE_UNKNOWN;
  AlphaTestState = STATE_UNKNOWN;
}

static void DrawPalettePass() {
  if (Palette19ObjectCount == 0) return;
  const int32_t kept = SetTexturePalette(PALETTE_CYCLING);
  for (int32_t i = 0; i < Palette19ObjectCount; ++i) DrawMapObject(Palette19ObjectList[i]);
  SetTexturePalette(kept);
}

static void DrawBlendPass() {
  if (BlendObjectCount == 0) return;
  ForceAlphaResend();
  GlideTable.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_TEXTURE, FXTRUE);
  GlideTable.grAlphaTestFunction(GR_CMP_GREATER);
  AlphaTestState = ALPHA_STATE_BLEND;
  for (int32_t i = 0; i < BlendObjectCount; ++i) DrawDeferredMapObject(BlendObjectList[i]);
}

static void DrawShadowPass() {
  if (!ShadowsEnabled || ShadowObjectCount == 0 || NightActive || FogEnabled) return;
  ForceAlphaResend();
  GlideTable.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_ONE,
                            GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_TEXTURE, FXTRUE);
  GlideTable.grAlphaTestFunction(GR_CMP_ALWAYS);
  AlphaTestState = ALPHA_STATE_SHADOW;
  const int32_t kept = SetDepthMask(0);
  for (int32_t i = 0; i < ShadowObjectCount; ++i) {
    // A little above the ground it darkens, so the two never fight. The height
    // is put back as it was, not lifted back down: y - 4 + 4 need not round to
    // y, and the tick reads these heights.
    MapObject* object = ShadowObjectList[i];
    const float y = object->y;
    object->y = y - SHADOW_LIFT;
    DrawDeferredMapObject(object);
    object->y = y;
  }
  SetDepthMask(kept);
}

static void RestoreAlphaState() {
  if (AlphaTestState == ALPHA_STATE_DEFAULT) return;
  GlideTable.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_CONSTANT, FXTRUE);
  GlideTable.grAlphaTestFunction(GR_CMP_ALWAYS);
  AlphaTestState = ALPHA_STATE_DEFAULT;
}

void DrawMap(int32_t pass) {
  LitterCounterDrawn = 0;
  if (pass != 0) {
    CacheQuarterTurnMatrices();
    if (!MotelMode) SetTexturePalette(PALETTE_MAP);
  }
  // Only the tick moves the records; a frame reads the cells the tick left.
  UpdateMapCells(pass);
  const MapCellRecord& camera = CameraCellRecord;
  DecodeCellVisibility(camera.region, camera.innerZ * RegionSize + camera.innerX, ViewCellMask);
  // Without a 3D screen there are no polygon routines to draw with.
  if (pass == 0 || PolyRoutines == nullptr) return;

  WaterObjectCount = ShadowObjectCount = BlendObjectCount = BlendedObjectCount = Palette19ObjectCount = 0;
  CurrentMatrix = &CameraMatrixTransposed;
  WalkVisibleCells();
  DrawPalettePass();
  DrawBlendPass();
  DrawShadowPass();
  RestoreAlphaState();
}

void DrawWaterMapObjects() {
  for (int32_t i = 0; i < WaterObjectCount; ++i) DrawDeferredMapObject(WaterObjectList[i]);
}

void DrawBlendedMapObjects() {
  BlendModeOverride = BLEND_OVERRIDE_LATE;
  for (int32_t i = 0; i < BlendedObjectCount; ++i) DrawDeferredMapObject(LateBlendObjectList[i]);
  BlendModeOverride = 0;
}
