#include "engine/renderers.h"

#include <cmath>
#include <cstring>

#include "camera/camera.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "engine/glide.h"
#include "engine/lights.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"
#include "engine/polygons.h"
#include "engine/polytables.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "engine/viewplanes.h"
#include "frontend/config.h"
#include "core/fastmaths.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "core/maths.h"
#include "world/daynight.h"
#include "world/mirror.h"
#include "world/textures.h"

CacheVertex VertexCache[VERTEX_CACHE_SIZE] = {};
int32_t VertexCacheStamp = 0;
int32_t CurrentTexFilterMode = -1;

const FloatVector* CurrentModelVertices = nullptr;
const ModelPlane* CurrentModelPlanes = nullptr;
uint8_t PlaneVisible[MODEL_PLANE_SLOTS] = {};
float PlaneIntensity[MODEL_PLANE_SLOTS] = {};
float NormalIntensity[MODEL_NORMAL_SLOTS] = {};
float ShineIntensity = 0.0f;
uint8_t ShineTexCoords[SHINE_NORMAL_SLOTS][2] = {};

FloatMatrix HeadingMatrixCache[4096] = {};
int32_t HeadingMatrixStamps[4096] = {};

namespace {

constexpr int32_t HEADING_MASK = 4095;
constexpr int32_t QUARTER_TURN = 1024;

// The model being drawn: the camera-from-model matrix, the light direction in
// model space and the camera position in model space.
FloatMatrix ModelMatrix;
FloatMatrix MirroredMatrix;
FloatMatrix ModelRotation;
FloatVector LocalLight;
FloatVector EyePoint;

PolyRoutine* RoutinesForClip(uint8_t clip) {
  if (clip == 0) return PolyRoutines;
  if (clip == 1) return PolyRoutinesNearClip;
  return PolyRoutinesFarClip;
}

// Steps 1-4 of every renderer: the lights touching the model, the table, the
// translation (mirrored in the mirror pass) and the vertex and plane lists.
PolyRoutine* BeginModel(const Model* model, const FloatVector& position, uint8_t clip) {
  if (PointLightCount != 0)
    BuildModelLightList(position, model);
  else
    ModelLightCount = 0;
  PolyRoutine* table = RoutinesForClip(clip);
  CurrentTranslationX = MirrorPassActive ? -position.x : position.x;
  CurrentTranslationY = position.y;
  CurrentTranslationZ = position.z;
  CurrentModelVertices = ModelVertexList(model);
  CurrentModelPlanes = ModelPlaneList(model);
  return table;
}

// The light direction turned into the frame of a rotation.
FloatVector LightInFrame(const FloatMatrix* rotation) {
  FloatVector light = LightVector;
  CurrentMatrix = const_cast<FloatMatrix*>(rotation);
  MultiplyVectorMatrix(&light);
  return light;
}

// The eye point -(M . position), before any mirroring of M.
FloatVector EyeFrom(const FloatMatrix* m, const FloatVector& position) {
  FloatVector p = position;
  CurrentMatrix = const_cast<FloatMatrix*>(m);
  MultiplyMatrixVector(&p);
  return {-p.x, -p.y, -p.z, p.fourth};
}

// In the mirror pass the camera-space x of every vertex is negated; the cache
// and the eye point keep the unmirrored matrix.
void UseModelMatrix(const FloatMatrix* m) {
  if (!MirrorPassActive) {
    CurrentMatrix = const_cast<FloatMatrix*>(m);
    return;
  }
  MirroredMatrix = *m;
  for (int i : {0, 3, 6}) MirroredMatrix.m[i] = -MirroredMatrix.m[i];
  CurrentMatrix = &MirroredMatrix;
}

void LightNormals(const Model* model, const FloatVector& light) {
  const FloatVector* normals = ModelNormalList(model);
  for (int32_t i = 0; i < model->normalCount; i++) NormalIntensity[i] = LightIntensity(ComputeDotProduct(&light, &normals[i]));
}

float PlaneSide(const ModelPlane& p, const FloatVector& e) { return p.nx * e.x + p.ny * e.y + p.nz * e.z - p.distance; }

float PlaneLight(const ModelPlane& p, const FloatVector& light) {
  const FloatVector n = {p.nx, p.ny, p.nz, 0.0f};
  return LightIntensity(ComputeDotProduct(&light, &n));
}

// The polygon walk: the back-face test (and plane light) once per plane at its
// first polygon, reused by the polygons sharing it. `Facing` decides a first
// polygon's plane and sets its intensity; `Blend` gives a type's argument.
template <class Facing, class Blend>
void WalkPolygons(const Model* model, PolyRoutine* table, Facing facing, Blend blend) {
  PolyCursor = ModelPolygonList(model);
  for (int32_t i = 0; i < model->polygonCount; i++) {
    const PolyRecord* polygon = reinterpret_cast<const PolyRecord*>(PolyCursor);
    const uint8_t type = polygon->type;
    const int32_t p = polygon->plane;
    if (polygon->flags & POLY_PLANE_FIRST) PlaneVisible[p] = facing(type, polygon->flags, p) ? 1 : 0;
    if (PlaneVisible[p])
      table[type](blend(type));
    else
      PolyCursor += PolyRecordSizes[type];
  }
}

// The general test: d = n . E - distance, facing when its sign bit is set
// (edge-on +0.0 is culled, -0.0 drawn).
struct GeneralFacing {
  bool lit;
  float constantDot;  // the ghost lights every plane as if by 0.01
  bool useConstant;
  bool operator()(uint8_t type, uint8_t, int32_t p) const {
    const ModelPlane& plane = CurrentModelPlanes[p];
    if (!std::signbit(PlaneSide(plane, EyePoint))) return false;
    if (lit && PolyTypeLit[type]) PlaneIntensity[p] = useConstant ? LightIntensity(constantDot) : PlaneLight(plane, LocalLight);
    return true;
  }
};

uint8_t TranslucentBlend(uint8_t type) { return PolyTypeTranslucent[type]; }

void DrawWithMatrix(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip,
                    bool ghost) {
  PolyRoutine* table = BeginModel(model, position, clip);
  ModelRotation = rotation;
  if (model->shapeFlags & MODEL_FACES_CAMERA) {
    if (YRotationTable == nullptr) return;
    ModelRotation = YRotationTable[-CameraAngles.y & HEADING_MASK];
  }
  const bool lit = model->shapeFlags & MODEL_LIT;
  if (lit) LocalLight = LightInFrame(&ModelRotation);
  MultiplyMatricesTransposed(&CameraMatrix, &ModelRotation, &ModelMatrix);
  EyePoint = EyeFrom(&ModelMatrix, position);
  PolyCursor = ModelPolygonList(model);
  UseModelMatrix(&ModelMatrix);
  if (lit) LightNormals(model, LocalLight);
  const GeneralFacing facing = {lit, 0.01f, ghost};
  if (ghost) {
    const uint8_t ghostBlend = lit ? POLY_BLEND_ADDITIVE : POLY_BLEND_DARKEN;
    WalkPolygons(model, table, facing, [ghostBlend](uint8_t) { return ghostBlend; });
  } else {
    WalkPolygons(model, table, facing, TranslucentBlend);
  }
}

// The heading cache entry for h, computed at most once a frame.
const FloatMatrix* HeadingMatrix(int32_t h) {
  if (HeadingMatrixStamps[h] != FrameCount3D) {
    MultiplyMatricesTransposed(&CameraMatrix, &YRotationTable[h], &HeadingMatrixCache[h]);
    HeadingMatrixStamps[h] = FrameCount3D;
  }
  return &HeadingMatrixCache[h];
}

// The first polygon alone, at a heading, with a fixed intensity and no
// back-face test.
void DrawFirstPolygon(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip,
                      uint8_t blend) {
  PolyRoutine* table = BeginModel(model, position, clip);
  PlaneIntensity[0] = AxisIntensityPosY;
  if (YRotationTable == nullptr || model->polygonCount == 0) return;
  UseModelMatrix(HeadingMatrix(heading & HEADING_MASK));
  PolyCursor = ModelPolygonList(model);
  table[*PolyCursor](blend);
}

// The four horizontal faces' intensities at a right-angle heading: each face
// takes the world axis it points to after the turn.
struct QuarterTurnSlots {
  float negX, posX, negZ, posZ;
};
QuarterTurnSlots SlotsForHeading(int32_t quarter) {
  switch (quarter) {
    case 1: return {AxisIntensityPosZ, AxisIntensityNegZ, AxisIntensityNegX, AxisIntensityPosX};
    case 2: return {AxisIntensityPosX, AxisIntensityNegX, AxisIntensityPosZ, AxisIntensityNegZ};
    case 3: return {AxisIntensityNegZ, AxisIntensityPosZ, AxisIntensityPosX, AxisIntensityNegX};
    default: return {AxisIntensityNegX, AxisIntensityPosX, AxisIntensityNegZ, AxisIntensityPosZ};
  }
}

// The sea's rewrite of its first polygon: a fixed colour and texture
// coordinates that sway inside the "SEA" area, repeating every 256 ticks.
// Only a textured quad with one colour has the fields; others draw as stored.
void SwaySeaPolygon(Model* model) {
  if (SeaTextureArea == nullptr || model->polygonCount == 0) return;
  uint8_t* record = ModelPolygonList(model);
  const uint8_t kind = record[0] & POLY_KIND_MASK;
  if (kind != (POLY_TEXTURED | POLY_QUAD) && kind != (POLY_LIT | POLY_TEXTURED | POLY_QUAD)) return;
  const PolyLayout layout = PolyLayoutOf(kind);
  const int32_t k = (GameTicks & 255) * 16;
  const float a = SineTable[k], b = SineTable[(k + 1737) & 4095];
  const TextureArea& area = *SeaTextureArea;
  const int32_t m = area.width / 32;
  const float du = a * static_cast<float>(m), dv = b * static_cast<float>(m);
  const float s0 = static_cast<float>(m + area.x), s1 = static_cast<float>(area.width - m + area.x);
  const float t0 = static_cast<float>(m + area.y), t1 = static_cast<float>(area.height - m + area.y);
  // Corner 3's t sways with dv, as the others' second terms do not: the water
  // wobbles a little unevenly, and that is how it has always looked.
  const float st[4][2] = {{s0 + du, t0 + dv}, {s1 + dv, t0 - du}, {s1 - du, t1 - dv}, {s0 - dv, t1 + dv}};
  std::memcpy(record + layout.texCoords, st, sizeof st);
  const float rgb[3] = {159.0f, 168.0f, 192.0f};
  std::memcpy(record + layout.colours, rgb, sizeof rgb);
}

// The car body's shine texel coordinates: half the "CARSHINE" area, scrolled
// by one texel per 256 world units and turned with the car.
void ComputeShineTexCoords(const Model* model, const FloatMatrix& rotation, const CarState& car) {
  const TextureArea& area = *CarShineArea;
  const int32_t hw = area.width >> 1, hh = area.height >> 1, qw = hw >> 1, qh = hh >> 1;
  int32_t ox = -TruncateFloatToInt(static_cast<float>(car.worldPos[0]) * 0.00390625f) % hw;
  if (ox < 0) ox += hw;
  int32_t oz = TruncateFloatToInt(static_cast<float>(car.worldPos[2]) * 0.00390625f) % hh;
  if (oz < 0) oz += hh;
  const float s0 = static_cast<float>(ox + area.x), t0 = static_cast<float>(oz + area.y);
  const float* m = rotation.m;
  const FloatVector* normals = ModelNormalList(model);
  for (int32_t i = 0; i < model->normalCount; i++) {
    const FloatVector& n = normals[i];
    const float a = n.x * m[0] + n.y * m[3] + n.z * m[6];
    const float b = n.x * m[2] + n.y * m[5] + n.z * m[8];
    ShineTexCoords[i][0] = static_cast<uint8_t>(TruncateFloatToInt((1.0f - a) * static_cast<float>(qw) + s0));
    ShineTexCoords[i][1] = static_cast<uint8_t>(TruncateFloatToInt((1.0f - b) * static_cast<float>(qh) + t0));
  }
}

enum class ShineBranch { TrainingGhost, Ordinary, None };

}  // namespace

void DrawModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip) {
  DrawWithMatrix(model, rotation, position, clip, false);
  VertexCacheStamp++;
}

void DrawGhostModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip) {
  DrawWithMatrix(model, rotation, position, clip, true);
  VertexCacheStamp++;
}

void DrawModelAtHeading(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip) {
  PolyRoutine* table = BeginModel(model, position, clip);
  if (YRotationTable != nullptr) {
    int32_t h = heading & HEADING_MASK;
    if (model->shapeFlags & MODEL_FACES_CAMERA) h = -CameraAngles.y & HEADING_MASK;
    const FloatMatrix* m = HeadingMatrix(h);
    const bool lit = model->shapeFlags & MODEL_LIT;
    if (lit) LocalLight = LightInFrame(&YRotationTable[h]);
    EyePoint = EyeFrom(m, position);
    PolyCursor = ModelPolygonList(model);
    UseModelMatrix(m);
    if (lit) LightNormals(model, LocalLight);
    WalkPolygons(model, table, GeneralFacing{lit, 0.0f, false}, TranslucentBlend);
  }
  VertexCacheStamp++;
}

void DrawModelQuarterTurn(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip) {
  const int32_t h = heading & HEADING_MASK;
  // Only the right angles have slot intensities; any other heading is drawn
  // as a placed object.
  if (h % QUARTER_TURN != 0) {
    DrawModelAtHeading(model, heading, position, clip);
    return;
  }
  PolyRoutine* table = BeginModel(model, position, clip);
  const FloatMatrix* m = &HeadingMatrixCache[h];
  const bool lit = model->shapeFlags & MODEL_LIT;
  LocalLight = QuarterTurnLights[h / QUARTER_TURN];
  FloatVector seen = position;  // P = M . position, the model origin seen from the camera
  CurrentMatrix = const_cast<FloatMatrix*>(m);
  MultiplyMatrixVector(&seen);
  EyePoint = {-seen.x, -seen.y, -seen.z, seen.fourth};
  PolyCursor = ModelPolygonList(model);
  UseModelMatrix(m);
  if (lit) LightNormals(model, LocalLight);
  const QuarterTurnSlots slots = SlotsForHeading(h / QUARTER_TURN);
  auto facing = [&](uint8_t type, uint8_t flags, int32_t p) {
    const ModelPlane& plane = CurrentModelPlanes[p];
    float d, intensity;
    switch (flags & POLY_AXIS_CLASS_MASK) {
      case PLANE_NEG_X: d = seen.x - plane.distance; intensity = slots.negX; break;
      case PLANE_POS_X: d = EyePoint.x - plane.distance; intensity = slots.posX; break;
      case PLANE_POS_Z: d = EyePoint.z - plane.distance; intensity = slots.posZ; break;
      case PLANE_NEG_Z: d = seen.z - plane.distance; intensity = slots.negZ; break;
      case PLANE_NEG_Y: d = seen.y - plane.distance; intensity = AxisIntensityNegY; break;
      case PLANE_POS_Y: d = EyePoint.y - plane.distance; intensity = AxisIntensityPosY; break;
      default: return GeneralFacing{lit, 0.0f, false}(type, flags, p);
    }
    if (!std::signbit(d)) return false;
    if (lit) PlaneIntensity[p] = intensity;
    return true;
  };
  WalkPolygons(model, table, facing, TranslucentBlend);
  VertexCacheStamp++;
}

void DrawModelFirstPolygon(const Model* model, int32_t heading, const FloatVector& position, uint8_t clip) {
  DrawFirstPolygon(model, heading, position, clip, POLY_BLEND_OPAQUE);
  VertexCacheStamp++;
}

void DrawSeaModel(Model* model, int32_t heading, const FloatVector& position, uint8_t clip) {
  SwaySeaPolygon(model);
  DrawFirstPolygon(model, heading, position, clip, WaterEnabled ? POLY_BLEND_ADDITIVE : POLY_BLEND_OPAQUE);
  VertexCacheStamp++;
}

void DrawCarBodyModel(const Model* model, const FloatMatrix& rotation, const FloatVector& position, uint8_t clip,
                      int32_t carSlot, int32_t modelSlot, int32_t /*dentLevel*/, float fade) {
  PolyRoutine* table = BeginModel(model, position, clip);
  if (CurrentTexFilterMode != 1) {
    GlideTable.grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    CurrentTexFilterMode = 1;
  }
  ModelRotation = rotation;
  LocalLight = LightInFrame(&ModelRotation);
  MultiplyMatricesTransposed(&CameraMatrix, &ModelRotation, &ModelMatrix);
  EyePoint = EyeFrom(&ModelMatrix, position);
  PolyCursor = ModelPolygonList(model);
  UseModelMatrix(&ModelMatrix);
  LightNormals(model, LocalLight);

  // The shine needs its area, a car and model slot, and a body within the
  // shine tables (256 normals, 368 polygons).
  const bool shineFits = IsCarShineAreaUsable() && carSlot >= 0 && carSlot < CAR_SLOT_COUNT && modelSlot >= 0 &&
                         modelSlot < 12 && model->normalCount <= SHINE_NORMAL_SLOTS &&
                         model->polygonCount <= CAR_BODY_MAX_POLYGONS;
  ShineBranch branch = ShineBranch::None;
  if (shineFits && TrainingRun && carSlot == CAR_SLOT_COUNT - 1)
    branch = ShineBranch::TrainingGhost;
  else if (shineFits && CarShineEnabled && fade != 0.0f)
    branch = ShineBranch::Ordinary;
  if (branch == ShineBranch::None)
    ShinePassMode = 0;
  else
    ComputeShineTexCoords(model, rotation, Cars[carSlot]);

  // Planes and polygons in step: no shared-plane reuse for car bodies.
  const ModelPlane* planes = CurrentModelPlanes;
  for (int32_t i = 0; i < model->polygonCount; i++) {
    const uint8_t type = *PolyCursor;
    if (!std::signbit(PlaneSide(planes[i], EyePoint))) {
      PolyCursor += PolyRecordSizes[type];
      continue;
    }
    if (PolyTypeLit[type]) PlaneIntensity[i] = PlaneLight(planes[i], LocalLight);
    if (branch != ShineBranch::None) {
      const uint8_t s = CarShinePolygons[modelSlot][i];
      if (branch == ShineBranch::TrainingGhost) {
        if (s <= 2) ShinePassMode = 2;
        if (s == 1 || s == 2) ShineIntensity = 100.0f;
      } else if (s == 0) {
        ShinePassMode = 0;
      } else if (s <= 2) {
        ShinePassMode = 1;
        ShineIntensity = 50.0f * fade;
      }
    }
    table[type](PolyTypeTranslucent[type]);
  }
  ShinePassMode = 0;
  VertexCacheStamp++;
}
