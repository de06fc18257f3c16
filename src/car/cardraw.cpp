/*
 * Draws one car per call and feeds the shadow, lights and smoke that go with it. DrawCar culls by
 * camera mode, view cells, bounding sphere and depth, fills the slot's render matrix, then draws
 * either the low model alone or the shadow, wheels, lights, smoke and finally the body from the
 * car's own mesh. The vector helpers take their matrix from the shared CurrentMatrix pointer, so
 * it has to be set before a multiplication. Beside the drawing, CreateGangCar picks and marks a
 * traffic car, and CheckPlayerCarSinking counts down to the CarSinking flag that switches off much
 * of what DrawCar adds to the player's car.
 */
#include "car/cardraw.h"

#include "camera/camera.h"
#include "car/carmodels.h"
#include "car/controls.h"
#include "car/damage.h"
#include "car/ground.h"
#include "car/skids.h"
#include "core/calltrace.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/glide.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/viewplanes.h"
#include "frontend/cheats.h"
#include "frontend/config.h"
#include "hud/pause.h"
#include "mission/mscript.h"
#include "shell/gamestart.h"
#include "traffic/police.h"
#include "traffic/traffic.h"
#include "world/carlights.h"
#include "world/daynight.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/mirror.h"
#include "world/models.h"
#include "world/roadmap.h"

FloatMatrix CarRenderMatrices[CAR_SLOT_COUNT] = {};
int32_t WheelSpinAngles[CAR_SLOT_COUNT][2] = {};
int32_t CarSinking = 0;
int32_t SinkSplashCount = 15;

namespace {

constexpr int32_t TRAFFIC_PARKED = 1;        // CarAiState::state of a parked car
constexpr int32_t TRAFFIC_IN_LANE = 2;       // driving in its lane
constexpr int32_t LOOK_ROUND_LIMIT = 1024;   // the in-car view looking further round shows no car
constexpr float HEADLIGHT_POOL_REACH = 2.5f;  // the pool's sphere, in model radii
constexpr int32_t NIGHT_LIGHTS_DAMAGE = 1000;  // front zones at this or more: no headlight pool
constexpr int32_t INDICATOR_SPEED = 0x4b000;
constexpr int32_t INDICATOR_STEERING = 200;
constexpr int32_t WRECKED_ENGINE_DAMAGE = 4000;
constexpr int32_t SMOKING_ENGINE_DAMAGE = 3000;
constexpr int32_t SINKING_TORQUE = -7000;
constexpr int32_t BURNOUT_SPIN = -700;
constexpr int32_t WHEEL_INSET = 25;   // the wheel's centre inside its mounting point
constexpr int32_t WHEEL_DROP = 70;    // the wheel's centre above its contact
constexpr int32_t WHEEL_REST = 20;    // the suspension at which the wheel sits at its mounting point
constexpr int32_t GANG_CROSSING = 1024;  // at least this far off the player's heading
constexpr int32_t GANG_ONCOMING = 713;   // at most this far off the way to the player

// Brings an angle of 4096 units a turn into -2048..2047, so that a difference can be compared with
// a signed limit: 3000 becomes 5048, is masked to 952 and returns as -1096.
int32_t WrapAngle(int32_t a) { return ((a + 2048) & 0xfff) - 2048; }

bool IsPlayerCar(int32_t slot) { return slot == PlayerCarIndex; }

// Physics and drawing space differ in the sign of y, so a position has to pass through here before
// a view test or a camera transform.
FloatVector DrawingPoint(const CarState& car) {
  return {static_cast<float>(car.worldPos[0]), static_cast<float>(-car.worldPos[1]),
          static_cast<float>(car.worldPos[2]), 0.0f};
}

void FillRenderMatrix(int32_t slot, const CarState& car) {
  FloatMatrix& m = CarRenderMatrices[slot];
  for (int i = 0; i < 9; i++) {
    const float v = static_cast<float>(car.matrix.m[i]) * (1.0f / 4096.0f);
    const int row = i / 3;
    m.m[i] = row == 1 ? v : -v;
  }
}

// World (drawing space) to camera space.
FloatVector ToCameraSpace(const FloatVector& point) {
  FloatVector p = {point.x - CameraPosition.x, point.y - CameraPosition.y, point.z - CameraPosition.z, 0.0f};
  // MultiplyVectorMatrix takes its matrix from this global. The pointer still names the camera
  // matrix after the return, so a caller that needs another one must set it again.
  CurrentMatrix = &CameraMatrixTransposed;
  MultiplyVectorMatrix(&p);
  return p;
}

// The alpha state the wheels are drawn in: the texture's alpha decides what
// of the wheel's square shows.
void SetWheelAlphaState(bool textureAlpha) {
  if (textureAlpha) {
    GlideTable.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                              GR_COMBINE_OTHER_TEXTURE, FXTRUE);
    GlideTable.grAlphaTestFunction(GR_CMP_GREATER);
    AlphaTestState = ALPHA_STATE_BLEND;
  } else {
    GlideTable.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                              GR_COMBINE_OTHER_CONSTANT, FXTRUE);
    GlideTable.grAlphaTestFunction(GR_CMP_ALWAYS);
    AlphaTestState = ALPHA_STATE_DEFAULT;
  }
}

void QueuePlayerLights(int32_t slot, const CarState& car) {
  const uint32_t lights = ChoosePlayerLights(car);
  if (lights & PLAYER_LIGHT_BRAKE) TRACE_CALL(QueueBrakeLights(slot));
  if (lights & PLAYER_LIGHT_TAIL) TRACE_CALL(QueueTailLights(slot));
  if (lights & PLAYER_LIGHT_REVERSE) TRACE_CALL(QueueReversingLights(slot));
  if (lights & PLAYER_LIGHT_INDICATE_0) TRACE_CALL(QueueIndicatorLights(slot, 0));
  if (lights & PLAYER_LIGHT_INDICATE_1) TRACE_CALL(QueueIndicatorLights(slot, 1));
}

bool IsWreckedPursuer(int32_t trafficIndex) {
  if (trafficIndex < 0) return false;
  // The link is the pursuer's index plus one, with 0 for none: link 3 asks for the damage of
  // pursuer 2.
  const int32_t link = CarAiStates[trafficIndex].pursuerLink;
  return link != 0 && GetPursuerDamage(link - 1) > COPWIPEOUTDAMAGE;
}

// The worse of the two front zones decides. Above 4000, or for a wrecked pursuer, the car gets
// smoke of kind 1, with puffs as well while it is nearly still; from 3001 to 4000 it gets kind 0.
// So damage 3500 at speed 100000 gives kind 0, and 4500 at 10000 gives kind 1 and puffs.
void SpawnEngineSmoke(int32_t slot, int32_t trafficIndex, const CarState& car) {
  const int32_t s = car.forwardSpeed;
  const bool rolling = s > -200000 && s < 400000;
  const int32_t front = car.damage[0] > car.damage[1] ? car.damage[0] : car.damage[1];
  if (front > WRECKED_ENGINE_DAMAGE || IsWreckedPursuer(trafficIndex)) {
    if (rolling) TRACE_CALL(SpawnEngineDamageSmoke(slot, 1, s));
    if (s > -30000 && s < 30000) TRACE_CALL(SpawnEngineSmokePuffs(slot));
  } else if (front > SMOKING_ENGINE_DAMAGE && rolling) {
    TRACE_CALL(SpawnEngineDamageSmoke(slot, 0, s));
  }
}

// The body, from the car's own dented mesh when it holds this model's shape.
void DrawCarBody(Model* model, int32_t meshIndex, int32_t modelSlot, bool traffic, const FloatMatrix& matrix,
                 const FloatVector& point, uint8_t clip, int32_t slot, float fade) {
  // Cars of one model slot share the model, so its section pointers are swapped for this one draw
  // and put back afterwards. Left in place, the next car of that model could show this car's
  // dents.
  CarMesh& mesh = CarMeshes[meshIndex];
  // filledFrom tells whose vertices the mesh really holds. On a mismatch the clean shape is drawn,
  // since another model's vertices would not fit these polygons.
  const bool own = mesh.filledFrom == modelSlot;
  const ModelSection vertices = model->vertices, planes = model->planes, polygons = model->polygons;
  if (own) {
    model->vertices = reinterpret_cast<ModelSection>(mesh.vertices);
    model->planes = reinterpret_cast<ModelSection>(mesh.planes);
    // FillMesh copies polygon records for traffic cars alone, so the player's mesh keeps using the
    // model's own.
    if (traffic) model->polygons = reinterpret_cast<ModelSection>(mesh.polygons);
  }
  TRACE_CALL(DrawCarBodyModel(model, matrix, point, clip, slot, modelSlot, mesh.dentLevel, fade));
  model->vertices = vertices;
  model->planes = planes;
  model->polygons = polygons;
}

}  // namespace

float GetCarFade(float depth) {
  if (depth < CAR_FADE_START) return 1.0f;
  const float end = FogEnabled ? CAR_FOG_FADE_END : CAR_FADE_END;
  if (depth > end) return 0.0f;
  // Linear between the limits: depth 3250 without fog gives 1 - 2250 / 4500 = 0.5, and in fog 1250
  // gives the same. A fade of 0 does not end the drawing; DrawCar goes by DrawDistance for that.
  return 1.0f - (depth - CAR_FADE_START) / (end - CAR_FADE_START);
}

void GetWheelSpinSteps(const CarState& car, int32_t* front, int32_t* rear) {
  *front = *rear = car.forwardSpeed / 256;
  // The order matters: a locked rear wheel set below overrides the burnout. The burnout's -700
  // lies beyond WHEEL_FAST_STEP, so the rear wheels draw blurred unless a hubcap is gone.
  if (car.burnout) *rear = BURNOUT_SPIN;
  if (car.wheels[0].locked) *front = 0;
  if (car.wheels[3].locked) *rear = 0;
}

Model* ChooseWheelModel(int32_t slot, int32_t wheel, int32_t step) {
  // The hubcap is tested before the spin, so a bare rim shows at high speed too. The range check
  // on wheel keeps the reversed index inside HubcapAttached.
  if (IsPlayerCar(slot) && wheel >= 0 && wheel < HUBCAP_COUNT && !HubcapAttached[HUBCAP_COUNT - 1 - wheel])
    return DamagedWheelModel;
  return step >= -WHEEL_FAST_STEP && step <= WHEEL_FAST_STEP ? CleanWheelModel : FastWheelModel;
}

void TurnWheelHub(Model* wheel, int32_t angle) {
  if (wheel == nullptr || wheel->vertexCount < WHEEL_MIN_VERTICES) return;
  // The cosine is the sine a quarter turn (1024) further on. The masks let angles outside 0..4095
  // wrap round the table.
  const float hc = WHEEL_HUB_HALF * SineTable[(angle + 1024) & 4095];
  const float hs = WHEEL_HUB_HALF * SineTable[angle & 4095];
  // The hub square turned about the x axis, as y and z. At angle 0 hs is 0 and the corners are
  // (hc, hc), (-hc, hc), (-hc, -hc) and (hc, -hc). They are computed afresh instead of turned on
  // from the last frame, so no rounding error builds up and cars can share one model.
  const float corners[4][2] = {{hc - hs, hs + hc}, {-hc - hs, hc - hs}, {hs - hc, -hs - hc}, {hc + hs, hs - hc}};
  FloatVector* v = ModelVertexList(wheel);
  for (int face = 0; face < 2; face++)
    for (int c = 0; c < 4; c++) {
      FloatVector& corner = v[WHEEL_HUB_FIRST + 4 * face + c];
      corner.y = corners[c][0];
      corner.z = corners[c][1];
    }
}

uint32_t ChoosePlayerLights(const CarState& car) {
  const int32_t s = car.forwardSpeed;
  // Brake and tail lights exclude each other. Negative torque counts as braking while the car
  // rolls forwards and as reversing once its speed is below 0; at exactly 0 just the tail lights
  // show. Speed 50000, torque -100 and steering 300 give brake plus indicator 0, which is 0x09.
  uint32_t lights = s >= 1 && car.driveTorque < 0 ? PLAYER_LIGHT_BRAKE : PLAYER_LIGHT_TAIL;
  if (s < 0 && car.driveTorque < 0) lights |= PLAYER_LIGHT_REVERSE;
  if (s > 0 && s < INDICATOR_SPEED) {
    if (car.steering > INDICATOR_STEERING) lights |= PLAYER_LIGHT_INDICATE_0;
    else if (car.steering < -INDICATOR_STEERING) lights |= PLAYER_LIGHT_INDICATE_1;
  }
  return lights;
}

void DrawCarWheels(int32_t slot, const FloatMatrix& matrix, int32_t visibility) {
  if (slot < 0 || slot >= CAR_SLOT_COUNT) return;
  const CarState& car = Cars[slot];
  int32_t front, rear;
  GetWheelSpinSteps(car, &front, &rear);
  if (!GamePaused) {
    // The mask keeps the angle in 0..4095 for negative steps too: 10 with a step of -700 gives
    // -690, stored as 3406.
    WheelSpinAngles[slot][0] = (WheelSpinAngles[slot][0] + front) & 0xfff;
    WheelSpinAngles[slot][1] = (WheelSpinAngles[slot][1] + rear) & 0xfff;
  }
  // The steering turns the front wheels themselves. Their mounting offsets still go through the
  // unsteered matrix, so the wheels pivot in place instead of swinging round the car.
  FloatMatrix steered = matrix;
  RotateMatrixY(&steered, car.steering);
  const FloatVector carPoint = ToCameraSpace(DrawingPoint(car));
  const CarCosmetics& cosmetics = GetCarCosmetics(car.modelSlot);
  const bool ghost = slot == CHASE_LEADER_SLOT && TrainingRun;
  // visibility must not be 0 here, as it would wrap to 255; DrawCar has already returned for a car
  // out of view.
  const uint8_t clip = static_cast<uint8_t>(visibility - 1);

  SetWheelAlphaState(true);
  for (int32_t i = 0; i < 4; i++) {
    const bool atFront = i == 0 || i == 2;
    Model* model = ChooseWheelModel(slot, i, atFront ? front : rear);
    if (model == nullptr) continue;
    // The model is shared: its hub is turned just before each wheel.
    TurnWheelHub(model, WheelSpinAngles[slot][atFront ? 0 : 1]);
    const CosmeticsShortPoint& mount = cosmetics.wheelPoints[i];
    // The inset changes sign between wheels 0 and 1 and wheels 2 and 3, the car's two sides. At
    // suspension 20 the bracket is 0 and y is -mount.y - 70; at 50 it is -mount.y - 100.
    FloatVector offset = {static_cast<float>((i < 2 ? WHEEL_INSET : -WHEEL_INSET) - mount.x),
                          static_cast<float>(-mount.y - WHEEL_DROP + (WHEEL_REST - car.wheels[i].suspension)),
                          static_cast<float>(-mount.z), 0.0f};
    // The car's matrix takes the offset from car axes to world axes, then the camera matrix takes
    // it to camera axes, where it can be added to carPoint. The pointer is set anew for each wheel
    // because the previous one left it on the camera matrix.
    CurrentMatrix = const_cast<FloatMatrix*>(&matrix);
    MultiplyMatrixVector(&offset);
    CurrentMatrix = &CameraMatrixTransposed;
    MultiplyVectorMatrix(&offset);
    const FloatVector position = {carPoint.x + offset.x, carPoint.y + offset.y, carPoint.z + offset.z, 0.0f};
    const FloatMatrix& turn = atFront ? steered : matrix;
    if (ghost) TRACE_CALL(DrawGhostModel(model, turn, position, clip));
    else TRACE_CALL(DrawModel(model, turn, position, clip));
  }
  SetWheelAlphaState(false);
}

void DrawCar(int32_t slot, int32_t trafficIndex) {
  if (slot < 0 || slot >= CAR_SLOT_COUNT || trafficIndex < -1 || trafficIndex >= CAR_AI_STATE_COUNT) return;
  const bool player = IsPlayerCar(slot);
  if (player && (CameraMode == CAMERA_CAR_FRONT || MirrorPassActive)) return;
  if (player && CameraMode == CAMERA_IN_CAR) {
    const int32_t look = CameraLookOffset >> 16;
    if (look > LOOK_ROUND_LIMIT || look < -LOOK_ROUND_LIMIT) return;
  }
  const CarState& car = Cars[slot];
  const FloatVector point = DrawingPoint(car);
  if (CameraMode != CAMERA_FREE && !IsPointInViewCells(point, ViewCellMask, CameraCell[0], CameraCell[1])) return;

  // Index -1 lands on mesh 0 and traffic record 4 on mesh 5, the numbering that ResetCarDents and
  // ApplyCarDents use too.
  const int32_t meshIndex = trafficIndex + 1;
  const int32_t modelSlot = trafficIndex < 0 ? 0 : CarAiStates[trafficIndex].modelSlot;
  if (modelSlot >= CAR_MODEL_SLOT_COUNT) return;
  Model* clean = CleanCarModels[modelSlot];
  if (clean == nullptr) return;
  const float radius = clean->radius;
  const CarAiState* ai = trafficIndex >= 0 ? &CarAiStates[trafficIndex] : nullptr;

  // Queued before the car's own cull because the pool reaches further than the body: a radius of
  // 400 gives a sphere of 1000, so a car just out of view can still light the road.
  if (NightActive && slot > 0 && ai != nullptr && ai->state != TRAFFIC_PARKED &&
      car.damage[0] < NIGHT_LIGHTS_DAMAGE && car.damage[1] < NIGHT_LIGHTS_DAMAGE &&
      TestSphereInView(point, HEADLIGHT_POOL_REACH * radius))
    TRACE_CALL(QueueHeadlightPool(slot));

  const int32_t visibility = TestSphereInView(point, radius);
  if (visibility == 0) return;
  FillRenderMatrix(slot, car);
  const FloatMatrix& matrix = CarRenderMatrices[slot];
  const FloatVector seen = ToCameraSpace(point);
  const float depth = seen.z;
  const float fade = GetCarFade(depth);
  if (depth > DrawDistance - CAR_DRAW_MARGIN) return;
  const int32_t dentLevel = CarMeshes[meshIndex].dentLevel;
  // Past this depth the shadow, wheels, lights and smoke are all left out, and a slot without a
  // low model shows nothing. TripodZoom keeps the full drawing at such depths.
  if (depth > CAR_LOW_DETAIL_DEPTH && !TripodZoom) {
    Model* low = LowCarModels[modelSlot];
    if (low != nullptr) TRACE_CALL(DrawCarBodyModel(low, matrix, seen, 0, slot, modelSlot, dentLevel, fade));
    return;
  }

  const bool sinking = player && CarSinking;
  if (!sinking) {
    TRACE_CALL(DrawCarShadow(slot));
    TRACE_CALL(QueueHeadlights(slot));
  }
  DrawCarWheels(slot, matrix, visibility);
  if (player && !sinking) QueuePlayerLights(slot, car);
  const int32_t s = car.forwardSpeed;
  if (!sinking) SpawnEngineSmoke(slot, trafficIndex, car);
  if (s > 80000 || s < -40000) TRACE_CALL(KickUpLitter(car.worldPos));
  const bool idling = !sinking && s > -60000 && s < 60000;
  const bool exhausts = player || (ai != nullptr && ai->state != TRAFFIC_PARKED);
  // Exhaust normally shows near standstill; the cheat lifts the speed limit for the player. Parked
  // cars have none, nor has a car without a traffic record unless it is the player's.
  if ((idling || (player && CheatDoubleTorque)) && exhausts) TRACE_CALL(SpawnExhaustSmoke(slot, s));
  if (player && PlayerCarType == PLAYER_POLICE_CAR_TYPE && SirenOn)
    TRACE_CALL(QueueSirenLights(slot, &PlayerLightBarAngle, 1.0f));
  DrawCarBody(clean, meshIndex, modelSlot, ai != nullptr, matrix, seen, static_cast<uint8_t>(visibility - 1), slot,
              fade);
}

int32_t CreateGangCar() {
  // A car marked by an earlier call is returned again, so repeated calls do not mark a second one.
  for (int32_t i = 0; i < CAR_AI_STATE_COUNT - 1; i++)
    if (CarAiStates[i].missionTarget == GANG_CAR_MARK) return i;
  const CarState& player = Cars[PlayerCarIndex];
  uint8_t mask[VIEW_MASK_SIZE];
  int32_t cellX = 0, cellZ = 0;
  // Sight is worked out from the player's position, not the camera's, into a local mask separate
  // from the ViewCellMask that DrawCar tests.
  GetCellVisibilityAt(DrawingPoint(player), mask, &cellX, &cellZ);
  for (int32_t i = 0; i < CAR_AI_STATE_COUNT - 1; i++) {
    CarAiState& ai = CarAiStates[i];
    const CarState& car = Cars[i + 1];
    if (ai.pursuerLink != 0 || ai.modelSlot == POLICE_MODEL_SLOT || ai.state != TRAFFIC_IN_LANE) continue;
    if (GetTrafficCarDamage(i) != 0) continue;
    if (IsPointInViewCells(DrawingPoint(car), mask, cellX, cellZ)) continue;
    // Less than a quarter turn from the player's heading means going the same way, which is
    // refused. Player heading 0 and car heading 2048 wrap to -2048, which is accepted.
    const int32_t crossing = WrapAngle(car.heading - player.heading);
    if (crossing > -GANG_CROSSING && crossing < GANG_CROSSING) continue;
    const int32_t toPlayer = ComputeAtan2(player.worldPos[0] - car.worldPos[0], player.worldPos[2] - car.worldPos[2]);
    const int32_t off = WrapAngle(toPlayer - car.heading);
    if (off > GANG_ONCOMING || off < -GANG_ONCOMING) continue;
    ai.missionTarget = GANG_CAR_MARK;
    return i;
  }
  return -1;
}

void CheckPlayerCarSinking() {
  if (PlayerCarIndex < 0 || PlayerCarIndex >= CAR_SLOT_COUNT) return;
  CarState& car = Cars[PlayerCarIndex];
  // GetGroundSurfaceAt has to run first, since SurfaceIndex and SurfaceHeight are read as its
  // results.
  if (!GetGroundSurfaceAt(car.worldPos[0], car.worldPos[2]) || !IsWaterSurface(SurfaceIndex)) return;
  const int32_t surfaceHeight = SurfaceHeight;
  // The two heights have opposite signs, hence the sum: surface 100 with the car at -150 gives
  // -50, under water, while -100 gives 0, not yet.
  if (car.worldPos[1] + surfaceHeight >= 0) return;
  // Starting from 15, the fifteenth tick under water brings the count to 0 and sets CarSinking in
  // the same call.
  if (SinkSplashCount > 0) {
    // The splash is only for looks; the count runs down without it too.
    if (SmokeEnabled) SpawnWaterSplash(PlayerCarIndex, surfaceHeight);
    SinkSplashCount--;
  }
  // Set on each tick under water. Being negative, it also makes ChoosePlayerLights pick the brake
  // lights while the car still rolls forwards.
  car.driveTorque = SINKING_TORQUE;
  for (int32_t& v : car.velocity) v /= 2;
  if (SinkSplashCount == 0) CarSinking = 1;
}
