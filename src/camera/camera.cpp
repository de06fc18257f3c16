#include "camera/camera.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "camera/director.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "car/ground.h"
#include "core/debuglog.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/lights.h"
#include "engine/modelprep.h"
#include "engine/screen3d.h"
#include "engine/viewplanes.h"
#include "frontend/cheats.h"
#include "hud/pause.h"
#include "mission/cutscene.h"
#include "mission/mscript.h"
#include "mission/setpieces.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "world/map.h"
#include "world/models.h"

FloatVector CameraPosition = {0.0f, 0.0f, 0.0f, 0.0f};
EulerAngles CameraAngles = {0, 0, 0};

FloatMatrix CameraMatrix;
FloatMatrix CameraMatrixTransposed;

void BuildCameraMatrix() {
  BuildMatrixFromAngles(&CameraMatrix, &CameraAngles);
  TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
}

static void SetMatrixRow(FloatMatrix* m, int r, const FloatVector* v) {
  m->m[3 * r] = v->x;
  m->m[3 * r + 1] = v->y;
  m->m[3 * r + 2] = v->z;
}

void SetCameraLookAt(const FloatVector* target, const FloatVector* up) {
  FloatVector r2 = {target->x - CameraPosition.x, target->y - CameraPosition.y, target->z - CameraPosition.z, 0.0f};
  FloatVector r0, r1;
  NormalizeVector(&r2);
  NormalizeVector(ComputeCrossProduct(&r0, &r2, up));
  ComputeCrossProduct(&r1, &r2, &r0);
  SetMatrixRow(&CameraMatrix, 0, &r0);
  SetMatrixRow(&CameraMatrix, 1, &r1);
  SetMatrixRow(&CameraMatrix, 2, &r2);
  TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
}

// --- the state -------------------------------------------------------------------------

uint8_t CameraMode = CAMERA_CHASE;
int32_t CameraTargetCar = 0;
int32_t InCarCameraCar = 0;
int32_t ChaseCameraAngle = CHASE_BEHIND;
int32_t ChaseCameraYaw = CHASE_BEHIND;
int32_t ChaseCameraPitch = 0;
float ChaseCameraDistance = CHASE_DISTANCE;
float ChaseCameraMaxDistance = CHASE_DISTANCE;
float ChaseCameraDistanceStep = 10.0f;
float CameraGoal[3] = {-45.0f, CHASE_HEIGHT, -160.0f};
int32_t CameraLookOffset = 0;
int32_t CameraLookTarget = 0;
float TripodPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
EulerAngles TripodAngles = {0, 0, 0};
uint8_t TripodZoom = 0;
int32_t FreeCameraOffset[3] = {0, 42000, 0};
EulerAngles ExplosionCameraAngles = {0, 0, 0};
int32_t CameraRenderPass = 0;

const FloatVector InCarEyeOffsets[IN_CAR_EYE_TYPES] = {
    {0, -100, 95, 0}, {0, -105, 135, 0}, {0, -80, 120, 0}, {0, -90, 120, 0}, {0, -90, 80, 0},  {0, -85, 115, 0},
    {0, -95, 115, 0}, {0, -80, 125, 0},  {0, -90, 110, 0}, {0, -85, 120, 0}, {0, -75, 130, 0}, {0, -90, 115, 0},
    {0, -95, 90, 0},  {0, -90, 110, 0},  {0, -90, 100, 0}, {0, -90, 125, 0}, {0, -95, 47, 0},  {0, -90, 120, 0},
};
const FloatVector IN_CAR_EYE_OTHER = {5, -115, 150, 0};

static constexpr int32_t ANGLE_MASK = 0xfff;
static constexpr int32_t QUARTER_TURN = 1024;
static constexpr int32_t PLAYER_SLOT = 0;
static constexpr FloatVector CAR_FRONT_EYE = {0, 60, 350, 0};
static constexpr float FLYING_GROUND_CLEARANCE = 512.0f;
static constexpr float CAMERA_GROUND_CLEARANCE = 250.0f;
static constexpr int32_t FLYING_EASE = 10;
static constexpr int32_t FREE_CAMERA_STEP = 512;
static constexpr float OVERHEAD_BELOW_DRAW_DISTANCE = 2000.0f;
static constexpr float OVERHEAD_MAX_HEIGHT = 28672.0f;
static constexpr float WATCH_CAR_LENS_PER_UNIT = 0.2f;
static constexpr int32_t AIM_SHIFT = 8;
static constexpr int32_t AIM_MAX_DISTANCE = 64000;
static constexpr int64_t AIM_MAX_HEIGHT = int64_t{1} << 30;
static constexpr float EXPLOSION_BACK_OFF = 3000.0f;
static constexpr int32_t EXPLOSION_SHAKE_AGE = 48;
// The buildings the camera keeps out of: their collision boxes, grown by a margin.
static constexpr float BOX_MARGIN = 50.0f;
static constexpr float BOX_MIN_HALF_SIDE = 300.0f;
static constexpr float OBJECT_MIN_RADIUS = 200.0f;
static constexpr int16_t BOX_ORIENTED = 0;
// The cut-scene camera's start height and drop height at level start.
static constexpr int32_t CUT_SCENE_START_HEIGHT = -1024;
static constexpr int32_t CUT_SCENE_DROP_HEIGHT = -CUT_SCENE_START_HEIGHT - 200;

void ResetCamera() {
  CameraMode = CAMERA_CHASE;
  CameraTargetCar = 0;
  InCarCameraCar = 0;
  ChaseCameraAngle = CHASE_BEHIND;
  ChaseCameraYaw = CHASE_BEHIND;
  ChaseCameraPitch = 0;
  ChaseCameraDistance = CHASE_DISTANCE;
  ChaseCameraMaxDistance = CHASE_DISTANCE;
  ChaseCameraDistanceStep = 10.0f;
  CameraGoal[0] = -45.0f;
  CameraGoal[1] = CHASE_HEIGHT;
  CameraGoal[2] = -160.0f;
  CameraLookOffset = 0;
  TripodPosition[0] = TripodPosition[1] = TripodPosition[2] = TripodPosition[3] = 0.0f;
  TripodAngles = {0, 0, 0};
  TripodZoom = 0;
  FreeCameraOffset[0] = 0;
  FreeCameraOffset[1] = 42000;
  FreeCameraOffset[2] = 0;
  ExplosionCameraAngles = {0, 0, 0};
  CameraRenderPass = 0;
  CutSceneStartHeight = CUT_SCENE_START_HEIGHT;
  CutSceneDropHeight = CUT_SCENE_DROP_HEIGHT;
}

// --- helpers -----------------------------------------------------------------------------

// A 12-bit angle difference as -2048..2047.
static int32_t WrapAngle(int32_t a) { return ((a + 2048) & ANGLE_MASK) - 2048; }

// The car slots the cameras follow come from director records and scripts:
// one outside the car table follows the player's car.
static const CarState& CameraCar(int32_t slot) { return Cars[slot >= 0 && slot < CAR_SLOT_COUNT ? slot : 0]; }

// A car's place in drawing space: y counts downwards there.
static FloatVector CarPoint(const CarState& car) {
  return {static_cast<float>(car.worldPos[0]), -static_cast<float>(car.worldPos[1]), static_cast<float>(car.worldPos[2]),
          0.0f};
}

// The lagging values and the eased positions move only in the tick, and only
// while the game runs (or the director drives the camera).
static bool IsAdvancingCall() { return CameraRenderPass == 0 && (!GamePaused || DirectorMode != DIRECTOR_MODE_GAME); }

static int16_t Angle16(int32_t a) { return static_cast<int16_t>(a & ANGLE_MASK); }

// The eye row of the player's car type; a type the table does not have reads
// as type 0 (said once in the log for each such type).
static const FloatVector& PlayerEyeOffset() {
  if (PlayerCarType >= 0 && PlayerCarType < IN_CAR_EYE_TYPES) return InCarEyeOffsets[PlayerCarType];
  static int32_t logged_type = 0;
  if (logged_type != PlayerCarType) {
    logged_type = PlayerCarType;
    WriteDebugLogF("SetInCarCamera: player car type %d read as 0", PlayerCarType);
  }
  return InCarEyeOffsets[0];
}

// The camera placed at `origin` plus `offset` turned as a row vector by `m`.
static void PlaceCamera(const FloatVector& origin, const FloatVector& offset, const FloatMatrix& m) {
  const TurnedPoint p = TurnPoint<1, 3>(m.m, offset.x, offset.y, offset.z);
  CameraPosition.x = origin.x + p.x;
  CameraPosition.y = origin.y + p.y;
  CameraPosition.z = origin.z + p.z;
}

// Aims the camera at a point (the flying and watch-car cameras): the distance
// is the horizontal one or the whole one. The four values are made integers
// and scaled down together while the distance is large, so that the arc
// tangent keeps its precision. The height is measured from the point up to
// the camera, so that a camera above the car looks down at it.
static void AimAtPoint(const FloatVector& target, bool whole_distance) {
  const float fx = target.x - CameraPosition.x, fy = target.y - CameraPosition.y, fz = target.z - CameraPosition.z;
  const float fd = whole_distance ? std::sqrt(fx * fx + fy * fy + fz * fz) : std::sqrt(fx * fx + fz * fz);
  int64_t dx = static_cast<int64_t>(TruncateFloatToInt(fx)) * (1 << AIM_SHIFT);
  int64_t rise = -static_cast<int64_t>(TruncateFloatToInt(fy)) * (1 << AIM_SHIFT);
  int64_t dz = static_cast<int64_t>(TruncateFloatToInt(fz)) * (1 << AIM_SHIFT);
  int64_t d = static_cast<int64_t>(TruncateFloatToInt(fd)) * (1 << AIM_SHIFT);
  while (d > AIM_MAX_DISTANCE || std::llabs(rise) > AIM_MAX_HEIGHT) {
    dx /= 4;
    rise /= 4;
    dz /= 4;
    d /= 4;
  }
  CameraAngles.x = Angle16(ComputeAtan2(static_cast<int32_t>(d), static_cast<int32_t>(rise)) - QUARTER_TURN);
  CameraAngles.y = Angle16(-ComputeAtan2(static_cast<int32_t>(dx), static_cast<int32_t>(dz)));
  CameraAngles.z = 0;
}

// --- the scenery ---------------------------------------------------------------------------

static int16_t ReadInt16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// One collision record of a placed object: pushes the camera out through the
// nearest side face when it lies inside the box. 1 on a push.
static int32_t PushOutOfBox(const MapObject& object, const uint8_t* box) {
  if (ReadInt16(box) != BOX_ORIENTED) return 0;  // square boxes do not stop the camera
  const float half_x = static_cast<float>(ReadInt16(box + 14)) / 2.0f + BOX_MARGIN;
  const float half_y = static_cast<float>(ReadInt16(box + 16)) / 2.0f + BOX_MARGIN;
  const float half_z = static_cast<float>(ReadInt16(box + 18)) / 2.0f + BOX_MARGIN;
  if (half_x < BOX_MIN_HALF_SIDE && half_z < BOX_MIN_HALF_SIDE) return 0;
  const FloatMatrix& turn = YRotationTable[object.heading & ANGLE_MASK];
  const int32_t box_angle = ReadInt16(box + 10) & ANGLE_MASK;
  const FloatMatrix& box_turn = YRotationTable[box_angle];

  // The camera in the box's frame: into the model's, less the box centre,
  // then turned by the box's own angle.
  TurnedPoint p = TurnPoint<1, 3>(turn.m, CameraPosition.x - object.x, CameraPosition.y - object.y,
                                  CameraPosition.z - object.z);
  p.x -= static_cast<float>(ReadInt16(box + 2));
  p.y -= static_cast<float>(ReadInt16(box + 4));
  p.z -= static_cast<float>(ReadInt16(box + 6));
  if (box_angle != 0) p = TurnPoint<1, 3>(box_turn.m, p.x, p.y, p.z);
  if (!(std::fabs(p.x) < half_x && std::fabs(p.y) < half_y && std::fabs(p.z) < half_z)) return 0;

  // The nearest side face; ties go to x, then to the positive face.
  const float to_plus_x = half_x - p.x, to_minus_x = half_x + p.x;
  const float to_plus_z = half_z - p.z, to_minus_z = half_z + p.z;
  const float push_x = to_plus_x <= to_minus_x ? to_plus_x : -to_minus_x;
  const float push_z = to_plus_z <= to_minus_z ? to_plus_z : -to_minus_z;
  TurnedPoint push = std::fabs(push_x) <= std::fabs(push_z) ? TurnedPoint{push_x, 0.0f, 0.0f}
                                                            : TurnedPoint{0.0f, 0.0f, push_z};
  if (box_angle != 0) push = TurnPoint<3, 1>(box_turn.m, push.x, push.y, push.z);
  push = TurnPoint<3, 1>(turn.m, push.x, push.y, push.z);
  CameraPosition.x += push.x;
  CameraPosition.y += push.y;
  CameraPosition.z += push.z;

  const FloatVector car = CarPoint(Cars[PLAYER_SLOT]);
  const float cx = CameraPosition.x - car.x, cz = CameraPosition.z - car.z;
  const float to_car = std::sqrt(cx * cx + cz * cz);
  if (to_car < ChaseCameraDistance) ChaseCameraDistance = to_car;
  return 1;
}

// The collision boxes of the objects of the camera's map cell. A camera off
// the map, or over a region that is not resident, meets nothing.
static int32_t PushOutOfBuildings() {
  if (CellFirstLinks == nullptr || CellLinks == nullptr || MapObjects == nullptr || ModelTable == nullptr ||
      YRotationTable == nullptr)
    return 0;
  const MapCellRecord cell = GetMapCellRecord(CameraPosition.x, CameraPosition.z);
  const int32_t slot = GetResidentCellSlot(cell.cellX, cell.cellZ);
  if (slot < 0) return 0;
  int32_t hit = 0;
  const int32_t first = slot * RegionSize * RegionSize + cell.innerZ * RegionSize + cell.innerX;
  for (int32_t link = CellFirstLinks[first]; link != -1; link = CellLinks[link].next) {
    const MapObject& object = MapObjects[CellLinks[link].object];
    if (object.model < 0 || object.model >= ModelCount) continue;
    const Model* model = ModelTable[object.model];
    if (model == nullptr || model->collision == 0 || (model->kindFlags & MODEL_SMASHABLE)) continue;
    if (model->radius < OBJECT_MIN_RADIUS) continue;
    const float dx = CameraPosition.x - object.x, dz = CameraPosition.z - object.z;
    if (!(dx * dx + dz * dz < model->radius * model->radius)) continue;
    const uint8_t* list = ModelCollisionList(model);
    int32_t count;
    std::memcpy(&count, list, sizeof count);
    for (int32_t i = 0; i < count; i++) hit |= PushOutOfBox(object, list + 4 + COLLISION_ENTRY_SIZE * i);
  }
  return hit;
}

int32_t CollideCameraWithScenery(int32_t clampToGround) {
  if (GamePaused && DirectorMode == DIRECTOR_MODE_GAME) return 0;
  const int32_t hit = ChaseCameraDistance > 0.0f ? PushOutOfBuildings() : 0;
  if (!hit) {
    ChaseCameraDistance += ChaseCameraDistanceStep;
    if (ChaseCameraDistance > ChaseCameraMaxDistance) ChaseCameraDistance = ChaseCameraMaxDistance;
  }
  if (clampToGround) {
    const int32_t point[3] = {TruncateFloatToInt(CameraPosition.x), TruncateFloatToInt(-CameraPosition.y),
                              TruncateFloatToInt(CameraPosition.z)};
    int32_t normal[3], contact[3];
    GetGroundContact(point, normal, contact);
    const float highest_y = -static_cast<float>(contact[1]) - CAMERA_GROUND_CLEARANCE;
    if (CameraPosition.y > highest_y) CameraPosition.y = highest_y;
  }
  return hit;
}

// --- the modes -------------------------------------------------------------------------------

void UpdateChaseCamera(int32_t slot) {
  const CarState& car = CameraCar(slot);
  const bool advancing = IsAdvancingCall();
  const int32_t yaw_diff = WrapAngle(car.heading + ChaseCameraAngle - ChaseCameraYaw);
  if (advancing) {
    if (DirectorMode == DIRECTOR_MODE_GAME) ChaseCameraYaw = (ChaseCameraYaw + yaw_diff / 8) & ANGLE_MASK;
    else ChaseCameraYaw = (car.heading + ChaseCameraAngle) & ANGLE_MASK;
  }
  const int32_t pitch_diff = WrapAngle(((-car.pitch) & ANGLE_MASK) - ChaseCameraPitch);
  if (advancing) ChaseCameraPitch = (ChaseCameraPitch + pitch_diff / 8) & ANGLE_MASK;

  FloatMatrix m;
  SetMatrixIdentity(&m);
  // Once the bomb box has gone off the camera no longer tilts with the wreck.
  if (!BombBoxExploded) RotateMatrixX(&m, ChaseCameraPitch);
  RotateMatrixY(&m, ((CameraLookOffset >> 16) - ChaseCameraYaw) & ANGLE_MASK);
  const FloatVector at = CarPoint(car);
  PlaceCamera(at, {0.0f, CameraGoal[1], ChaseCameraDistance, 0.0f}, m);
  CollideCameraWithScenery(1);

  const float fx = at.x - CameraPosition.x, fy = at.y - CameraPosition.y, fz = at.z - CameraPosition.z;
  const int32_t h = TruncateFloatToInt(std::sqrt(fx * fx + fz * fz));
  CameraAngles.x = Angle16(QUARTER_TURN - ComputeAtan2(h, TruncateFloatToInt(fy)));
  CameraAngles.y = Angle16(-ComputeAtan2(TruncateFloatToInt(fx), TruncateFloatToInt(fz)));
  CameraAngles.z = 0;
  BuildCameraMatrix();
}

void UpdateFlyingCamera(int32_t slot) {
  const CarState& car = CameraCar(slot);
  if (IsAdvancingCall()) {
    CameraPosition.x += static_cast<float>(TruncateFloatToInt(CameraGoal[0] - CameraPosition.x) / FLYING_EASE);
    CameraPosition.y += static_cast<float>(TruncateFloatToInt(CameraGoal[1] - CameraPosition.y) / FLYING_EASE);
    CameraPosition.z += static_cast<float>(TruncateFloatToInt(CameraGoal[2] - CameraPosition.z) / FLYING_EASE);
  }
  AimAtPoint(CarPoint(car), false);
  BuildCameraMatrix();
}

// The in-car and car-front views: the car's angles (the look offset turning
// the heading), the eye point turned with them.
static void SetCarEyeCamera(const CarState& car, const FloatVector& eye) {
  CameraAngles.x = Angle16(car.pitch);
  CameraAngles.y = Angle16((CameraLookOffset >> 16) - car.yaw);
  CameraAngles.z = Angle16(car.roll);
  SetMatrixIdentity(&CameraMatrix);
  RotateMatrixZ(&CameraMatrix, CameraAngles.z);
  RotateMatrixX(&CameraMatrix, CameraAngles.x);
  RotateMatrixY(&CameraMatrix, CameraAngles.y);
  TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
  PlaceCamera(CarPoint(car), eye, CameraMatrix);
}

void SetInCarCamera(int32_t slot) {
  const int32_t s = slot >= 0 && slot < CAR_SLOT_COUNT ? slot : 0;
  SetCarEyeCamera(Cars[s], s == PLAYER_SLOT ? PlayerEyeOffset() : IN_CAR_EYE_OTHER);
}

void UpdateCarFrontCamera() { SetCarEyeCamera(Cars[PLAYER_SLOT], CAR_FRONT_EYE); }

void UpdateFreeCamera() {
  if (KeyState[DIK_LEFT]) FreeCameraOffset[0] -= FREE_CAMERA_STEP;
  if (KeyState[DIK_RIGHT]) FreeCameraOffset[0] += FREE_CAMERA_STEP;
  if (KeyState[DIK_UP]) FreeCameraOffset[2] += FREE_CAMERA_STEP;
  if (KeyState[DIK_DOWN]) FreeCameraOffset[2] -= FREE_CAMERA_STEP;
  const CarState& car = Cars[PLAYER_SLOT];
  CameraPosition.x = static_cast<float>(car.worldPos[0] + FreeCameraOffset[0]);
  CameraPosition.y = static_cast<float>(-car.worldPos[1] - FreeCameraOffset[1]);
  CameraPosition.z = static_cast<float>(car.worldPos[2] + FreeCameraOffset[2]);
  CameraAngles = {QUARTER_TURN, 0, 0};  // straight down
  BuildCameraMatrix();
}

void SetOverheadCamera() {
  const float height = std::fmin(DrawDistance - OVERHEAD_BELOW_DRAW_DISTANCE, OVERHEAD_MAX_HEIGHT);
  const FloatVector at = CarPoint(Cars[PLAYER_SLOT]);
  CameraPosition.x = at.x;
  CameraPosition.y = at.y - height;
  CameraPosition.z = at.z;
  CameraAngles = {QUARTER_TURN, 0, 0};
  BuildCameraMatrix();
  // The free camera takes over when the overhead view is switched off.
  CameraMode = CAMERA_FREE;
}

void UpdateTripodCamera(int32_t slot) {
  CameraPosition = {TripodPosition[0], TripodPosition[1], TripodPosition[2], TripodPosition[3]};
  CollideCameraWithScenery(0);
  if (slot == -1) {
    CameraAngles = TripodAngles;
    FocalLength = TripodZoom ? TRIPOD_ZOOM_LENS : CAMERA_LENS;
    BuildCameraMatrix();
    return;
  }
  const FloatVector at = CarPoint(CameraCar(slot));
  AimAtPoint(at, true);
  const float dx = at.x - CameraPosition.x, dy = at.y - CameraPosition.y, dz = at.z - CameraPosition.z;
  const float lens = std::fabs(WATCH_CAR_LENS_PER_UNIT * std::sqrt(dx * dx + dy * dy + dz * dz));
  FocalLength = TripodZoom ? std::fmin(std::fmax(lens, CAMERA_LENS), WATCH_CAR_MAX_LENS) : CAMERA_LENS;
  BuildCameraMatrix();
}

void UpdateExplosionCamera() {
  CameraAngles = ExplosionCameraAngles;
  if (!GamePaused || DirectorMode != DIRECTOR_MODE_GAME) {
    const float ox = CameraPosition.x - ExplosionPoint[0], oy = CameraPosition.y - ExplosionPoint[1];
    const float oz = CameraPosition.z - ExplosionPoint[2];
    const float d = std::sqrt(ox * ox + oz * oz);
    // A camera right over the point has no line to back off along.
    if (d > 0.0f) {
      const float share = (EXPLOSION_BACK_OFF - d) / (20.0f * d);
      CameraPosition.x += share * ox;
      CameraPosition.y += share * oy;
      CameraPosition.z += share * oz;
    }
    CollideCameraWithScenery(1);
  }
  // The shake draws on the C library's numbers, which drawing also uses: it
  // shakes only the drawn view, so the tick's camera stays its inputs' alone.
  if (CameraRenderPass != 0 && ExplosionAge < EXPLOSION_SHAKE_AGE) {
    const int32_t r = std::rand();
    if (ExplosionAge < (r & 63)) {
      const int32_t step = (EXPLOSION_SHAKE_AGE - ExplosionAge) >> 1;
      if (r & 0x2000) CameraAngles.x = Angle16(CameraAngles.x + step);
      if (r & 0x1000) CameraAngles.x = Angle16(CameraAngles.x - step);
      if (r & 0x800) CameraAngles.y = Angle16(CameraAngles.y + step);
      if (r & 0x400) CameraAngles.y = Angle16(CameraAngles.y - step);
    }
  }
  BuildCameraMatrix();
}

// --- the update --------------------------------------------------------------------------------

static void UsePlayLens() {
  TripodZoom = 0;
  FocalLength = CAMERA_LENS;
}

// A camera that wandered 45000 units or more from the player's car goes back
// behind it.
static void GuardCameraRange() {
  const FloatVector car = CarPoint(Cars[PLAYER_SLOT]);
  const float dx = CameraPosition.x - car.x, dz = CameraPosition.z - car.z;
  if (!(dx * dx + dz * dz > CAMERA_RANGE_SQUARED)) return;
  CameraMode = CAMERA_CHASE;
  CameraGoal[1] = CHASE_HEIGHT;
  ChaseCameraDistance = CHASE_DISTANCE;
  ChaseCameraAngle = CHASE_BEHIND;
}

void UpdateCamera(int32_t renderPass) {
  if (CheatOverheadCamera && DirectorMode == DIRECTOR_MODE_GAME) {
    SetOverheadCamera();
    return;
  }
  CameraRenderPass = renderPass;
  if (CutSceneActive) CameraMode = CAMERA_CUT_SCENE;
  if (IsAdvancingCall()) CameraLookOffset = CameraLookTarget;
  // The training course's first mode follows the ghost car.
  if (TrainingRun && TrainingModeNumber == 0) {
    UsePlayLens();
    UpdateChaseCamera(CHASE_LEADER_SLOT);
    return;
  }
  switch (CameraMode) {
    case CAMERA_CHASE:
      UsePlayLens();
      UpdateChaseCamera(CameraTargetCar);
      break;
    case CAMERA_FLYING: {
      UsePlayLens();
      UpdateFlyingCamera(CameraTargetCar);
      const float at[3] = {CameraPosition.x, CameraPosition.y, CameraPosition.z};
      CameraGoal[1] = -static_cast<float>(GetGroundHeight(at)) - FLYING_GROUND_CLEARANCE;
      ChaseCameraDistance = CHASE_DISTANCE;
      break;
    }
    case CAMERA_IN_CAR:
      UsePlayLens();
      SetInCarCamera(InCarCameraCar);
      break;
    case CAMERA_FREE: UpdateFreeCamera(); break;
    case CAMERA_CUT_SCENE: UpdateCutSceneCamera(); break;
    case CAMERA_CAR_FRONT: UpdateCarFrontCamera(); break;
    case CAMERA_EXPLOSION: UpdateExplosionCamera(); break;
    case CAMERA_STATIC: UpdateTripodCamera(-1); break;
    case CAMERA_WATCH_CAR: UpdateTripodCamera(CameraTargetCar); break;
    default: break;
  }
  GuardCameraRange();
}

// --- the render frame's keep ----------------------------------------------------------------------

struct CameraKeep {
  uint8_t mode;
  int32_t targetCar, inCarCar, chaseAngle, chaseYaw, chasePitch;
  float chaseDistance, chaseMaxDistance, chaseDistanceStep;
  float goal[3];
  int32_t lookOffset, lookTarget;
  float tripodPosition[4];
  EulerAngles tripodAngles;
  uint8_t tripodZoom;
  int32_t freeOffset[3];
  EulerAngles explosionAngles;
  int32_t renderPass;
  FloatVector position;
  EulerAngles angles;
  float focalLength;
  FloatMatrix matrix, matrixTransposed;
};

static CameraKeep g_frame_keep;

// Calls `copy` (the camera's value, its kept copy) for every value the frame keeps.
template <class Copy>
static void ForEachKeptValue(CameraKeep& k, Copy copy) {
  copy(CameraMode, k.mode);
  copy(CameraTargetCar, k.targetCar);
  copy(InCarCameraCar, k.inCarCar);
  copy(ChaseCameraAngle, k.chaseAngle);
  copy(ChaseCameraYaw, k.chaseYaw);
  copy(ChaseCameraPitch, k.chasePitch);
  copy(ChaseCameraDistance, k.chaseDistance);
  copy(ChaseCameraMaxDistance, k.chaseMaxDistance);
  copy(ChaseCameraDistanceStep, k.chaseDistanceStep);
  copy(CameraGoal, k.goal);
  copy(CameraLookOffset, k.lookOffset);
  copy(CameraLookTarget, k.lookTarget);
  copy(TripodPosition, k.tripodPosition);
  copy(TripodAngles, k.tripodAngles);
  copy(TripodZoom, k.tripodZoom);
  copy(FreeCameraOffset, k.freeOffset);
  copy(ExplosionCameraAngles, k.explosionAngles);
  copy(CameraRenderPass, k.renderPass);
  copy(CameraPosition, k.position);
  copy(CameraAngles, k.angles);
  copy(FocalLength, k.focalLength);
  copy(CameraMatrix, k.matrix);
  copy(CameraMatrixTransposed, k.matrixTransposed);
}

void KeepCameraForFrame() {
  ForEachKeptValue(g_frame_keep, [](const auto& value, auto& kept) {
    static_assert(sizeof value == sizeof kept);
    std::memcpy(&kept, &value, sizeof kept);
  });
}

void RestoreCameraAfterFrame() {
  ForEachKeptValue(g_frame_keep, [](auto& value, const auto& kept) {
    static_assert(sizeof value == sizeof kept);
    std::memcpy(&value, &kept, sizeof value);
  });
  BuildViewPlanes();
}
