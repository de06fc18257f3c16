// Car drawing: what DrawCar draws and hands on at each distance and in each
// view (the level of detail, the fade and the culls), the wheels' models and
// their turning hubs, and the lights the player's car shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "car/cardraw.h"
#include "car/damage.h"
#include "car/controls.h"
#include "car_scene_fixture.h"
#include "core/calltrace.h"
#include "core/maths.h"
#include "engine/screen3d.h"
#include "frontend/cheats.h"
#include "shell/gamestart.h"
#include "traffic/traffic.h"
#include "world/daynight.h"
#include "world/mirror.h"

namespace {

using car_testing::CarScene;
using Calls = std::vector<std::string>;

Calls Joined(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const Calls kWheels = {"DrawModel", "DrawModel", "DrawModel", "DrawModel"};
const Calls kShadowAndHeadlights = {"DrawCarShadow", "QueueHeadlights"};
// The player's car standing still, close by: shadow and headlights, wheels,
// tail lights, exhaust, the body.
const Calls kPlayerStanding = Joined({kShadowAndHeadlights, kWheels, {"QueueTailLights", "SpawnExhaustSmoke"},
                                      {"DrawCarBodyModel"}});
const Calls kLowModelOnly = {"DrawCarBodyModel"};

class CarDrawing : public CarScene {
 protected:
  void SetUp() override {
    CarScene::SetUp();
    if (HasFatalFailure()) return;
    DrawDistance = 20000.0f;
    TripodZoom = 0;
    MirrorPassActive = 0;
    CameraLookOffset = 0;
    NightActive = 0;
    CarSinking = 0;
    CheatDoubleTorque = 0;
    SirenOn = 0;
  }
  void TearDown() override {
    CallTraceEnabled = false;
    NightActive = 0;
    CarSinking = 0;
    CameraMode = CAMERA_CHASE;
    CarScene::TearDown();
  }
  // The camera `distance` behind the car (which faces +x) on its level,
  // looking along +x: the car's camera depth is the distance.
  static void Behind(float distance, int16_t yaw = 3072) {
    PlaceCamera(-distance, -static_cast<float>(Cars[0].worldPos[1]), 0.0f, 0, yaw);
  }
  static Calls Drawn(int32_t slot, int32_t trafficIndex) {
    Begin3DFrame();
    ClearCallTrace();
    CallTraceEnabled = true;
    DrawCar(slot, trafficIndex);
    CallTraceEnabled = false;
    End3DFrame();
    return RecordedCalls();
  }
};

// --- the player's car ---------------------------------------------------------------------

struct DrawCase {
  const char* name;
  float distance;
  void (*set)();
  Calls calls;
  int16_t yaw = 3072;  // the camera's: 3072 looks at the car
};

const DrawCase kPlayerCases[] = {
    {"close by", 1300, [] {}, kPlayerStanding},
    {"at the low-detail distance", 15000, [] {}, kPlayerStanding},
    {"past it: the low model alone", 15001, [] {}, kLowModelOnly},
    {"past it with the tripod's zoom", 15001, [] { TripodZoom = 1; }, kPlayerStanding},
    {"at the draw distance less its margin", 19000, [] {}, kLowModelOnly},
    {"past it", 19001, [] {}, {}},
    {"in the car-front camera", 1300, [] { CameraMode = CAMERA_CAR_FRONT; }, {}},
    {"in the mirror", 1300, [] { MirrorPassActive = 1; }, {}},
    {"in-car, looking ahead", 1300,
     [] {
       CameraMode = CAMERA_IN_CAR;
       CameraLookOffset = 1024 << 16;
     },
     kPlayerStanding},
    {"in-car, looking round", 1300,
     [] {
       CameraMode = CAMERA_IN_CAR;
       CameraLookOffset = -1025 << 16;
     },
     {}},
    {"outside the visible cells", 1300, [] { std::memset(ViewCellMask, 0, sizeof ViewCellMask); }, {}},
    {"outside them in the free camera", 1300,
     [] {
       std::memset(ViewCellMask, 0, sizeof ViewCellMask);
       CameraMode = CAMERA_FREE;
     },
     kPlayerStanding},
    {"behind the camera", 1300, [] {}, {}, 1024},
    {"sunk", 1300, [] { CarSinking = 1; }, Joined({kWheels, {"DrawCarBodyModel"}})},
    {"braking at speed", 1300,
     [] {
       Cars[0].forwardSpeed = 100000;
       Cars[0].driveTorque = -50;
     },
     Joined({kShadowAndHeadlights, kWheels, {"QueueBrakeLights", "KickUpLitter"}, {"DrawCarBodyModel"}})},
    {"reversing, steering", 1300,
     [] {
       Cars[0].forwardSpeed = -20000;
       Cars[0].driveTorque = -50;
       Cars[0].steering = 300;
     },
     Joined({kShadowAndHeadlights, kWheels, {"QueueTailLights", "QueueReversingLights", "SpawnExhaustSmoke"},
             {"DrawCarBodyModel"}})},
    {"turning right at town speed", 1300,
     [] {
       Cars[0].forwardSpeed = 0x4b000 - 1;
       Cars[0].steering = 201;
     },
     Joined({kShadowAndHeadlights, kWheels, {"QueueTailLights", "QueueIndicatorLights", "KickUpLitter"},
             {"DrawCarBodyModel"}})},
    {"a wrecked engine", 1300, [] { Cars[0].damage[1] = 4001; },
     Joined({kShadowAndHeadlights, kWheels,
             {"QueueTailLights", "SpawnEngineDamageSmoke", "SpawnEngineSmokePuffs", "SpawnExhaustSmoke"},
             {"DrawCarBodyModel"}})},
    {"a smoking engine", 1300, [] { Cars[0].damage[0] = 3001; },
     Joined({kShadowAndHeadlights, kWheels, {"QueueTailLights", "SpawnEngineDamageSmoke", "SpawnExhaustSmoke"},
             {"DrawCarBodyModel"}})},
    {"flat out with double torque", 1300,
     [] {
       Cars[0].forwardSpeed = 500000;
       CheatDoubleTorque = 1;
     },
     Joined({kShadowAndHeadlights, kWheels, {"QueueTailLights", "KickUpLitter", "SpawnExhaustSmoke"},
             {"DrawCarBodyModel"}})},
    {"the police car with its siren", 1300,
     [] {
       PlayerCarType = PLAYER_POLICE_CAR_TYPE;
       SirenOn = 1;
     },
     Joined({kShadowAndHeadlights, kWheels, {"QueueTailLights", "SpawnExhaustSmoke", "QueueSirenLights"},
             {"DrawCarBodyModel"}})},
};

TEST_F(CarDrawing, ThePlayersCarAtEachDistanceAndInEachView) {
  const CarState standing = Cars[0];
  for (const DrawCase& c : kPlayerCases) {
    SCOPED_TRACE(c.name);
    Cars[0] = standing;
    CameraMode = CAMERA_CHASE;
    TripodZoom = 0;
    MirrorPassActive = 0;
    CameraLookOffset = 0;
    CarSinking = 0;
    CheatDoubleTorque = 0;
    SirenOn = 0;
    PlayerCarType = 0;
    Behind(c.distance, c.yaw);
    c.set();
    EXPECT_EQ(Drawn(PlayerCarIndex, -1), c.calls);
  }
}

// A traffic car (slot 1, civilian 1's model) at night: the pool of its
// headlights while it drives with both front lights whole; no player lights.
TEST_F(CarDrawing, ATrafficCarAtNightLightsTheRoadWhileItsHeadlightsAreWhole) {
  CarAiStates[0] = {};
  CarAiStates[0].state = 2;
  CarAiStates[0].modelSlot = 3;
  ResetCarDents(0);
  Cars[1] = Cars[0];
  Cars[1].slot = 1;
  Cars[1].modelSlot = 3;
  const CarState driving = Cars[1];
  NightActive = 1;
  struct TrafficCase {
    const char* name;
    uint8_t state;
    int32_t frontDamage;
    Calls calls;
  };
  const Calls kDriving = Joined({kShadowAndHeadlights, kWheels, {"SpawnExhaustSmoke", "DrawCarBodyModel"}});
  const TrafficCase cases[] = {
      {"driving", 2, 0, Joined({{"QueueHeadlightPool"}, kDriving})},
      {"parked", 1, 0, Joined({kShadowAndHeadlights, kWheels, {"DrawCarBodyModel"}})},
      {"a front light broken", 2, 1000, kDriving},
  };
  Behind(1300);
  for (const TrafficCase& c : cases) {
    SCOPED_TRACE(c.name);
    Cars[1] = driving;
    Cars[1].damage[0] = c.frontDamage;
    CarAiStates[0].state = c.state;
    EXPECT_EQ(Drawn(1, 0), c.calls);
  }
  NightActive = 0;
  CarAiStates[0].state = 2;
  Cars[1] = driving;
  EXPECT_EQ(Drawn(1, 0), kDriving);
  // A record naming none of the twelve model slots draws nothing.
  CarAiStates[0].modelSlot = CAR_MODEL_SLOT_COUNT;
  EXPECT_EQ(Drawn(1, 0), Calls{});
  // Nor does a slot whose model the level lacks.
  CarAiStates[0].modelSlot = 4;
  CleanCarModels[4] = nullptr;
  EXPECT_EQ(Drawn(1, 0), Calls{});
}

// The fade: whole nearer than 1000, to nothing at 5500, or 1500 in fog.
TEST(CarFade, FallsFromOneAtAThousandToNothingAtTheFadesEnd) {
  struct FadeCase {
    float depth;
    uint8_t fog;
    float fade;
  };
  const FadeCase cases[] = {{0, 0, 1},    {999, 0, 1},   {1000, 0, 1},   {3250, 0, 0.5f}, {5500, 0, 0},
                            {9000, 0, 0}, {1000, 1, 1},  {1250, 1, 0.5f}, {1500, 1, 0},   {3250, 1, 0}};
  const uint8_t kept = FogEnabled;
  for (const FadeCase& c : cases) {
    FogEnabled = c.fog;
    EXPECT_FLOAT_EQ(GetCarFade(c.depth), c.fade) << c.depth << " fog " << int(c.fog);
  }
  FogEnabled = kept;
}

// --- the wheels ---------------------------------------------------------------------------

TEST_F(CarDrawing, TheWheelsSpinWithTheSpeedAndBlurPastFiveHundredASpinStep) {
  struct SpinCase {
    const char* name;
    int32_t speed;
    uint8_t burnout, frontLocked, rearLocked;
    int32_t front, rear;
  };
  const SpinCase cases[] = {
      {"standing", 0, 0, 0, 0, 0, 0},
      {"at the last slow step", 500 * 256 + 255, 0, 0, 0, 500, 500},
      {"at the first fast step", 501 * 256, 0, 0, 0, 501, 501},
      {"reversing fast", -501 * 256, 0, 0, 0, -501, -501},
      {"in a burnout", 1000, 1, 0, 0, 3, -700},
      {"locked wheels", 300000, 0, 1, 1, 0, 0},
  };
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(c.name);
    CarState car = Cars[0];
    car.forwardSpeed = c.speed;
    car.burnout = c.burnout;
    car.wheels[0].locked = c.frontLocked;
    car.wheels[3].locked = c.rearLocked;
    int32_t front = 99, rear = 99;
    GetWheelSpinSteps(car, &front, &rear);
    EXPECT_EQ(front, c.front);
    EXPECT_EQ(rear, c.rear);
    Model* const expected = std::abs(c.front) > 500 ? FastWheelModel : CleanWheelModel;
    EXPECT_EQ(ChooseWheelModel(1, 0, front), expected);
  }
  // The player's wheel whose hubcap is off shows its bare rim: hubcap i is on
  // wheel 3 - i.
  HubcapAttached[1] = 0;
  EXPECT_EQ(ChooseWheelModel(PlayerCarIndex, 2, 0), DamagedWheelModel);
  EXPECT_EQ(ChooseWheelModel(PlayerCarIndex, 1, 0), CleanWheelModel);
  EXPECT_EQ(ChooseWheelModel(1, 2, 0), CleanWheelModel);
  ResetHubcaps();
  EXPECT_EQ(ChooseWheelModel(PlayerCarIndex, 2, 0), CleanWheelModel);
}

// The hub square of both faces turned to the wheel's angle: corners of half
// size 72 at (hc - hs, hs + hc), (-hc - hs, hc - hs), (hs - hc, -hs - hc),
// (hc + hs, hs - hc).
TEST_F(CarDrawing, TheHubSquareTurnsWithTheWheelsAngle) {
  ASSERT_NE(CleanWheelModel, nullptr);
  FloatVector* v = ModelVertexList(CleanWheelModel);
  const float xs[16] = {v[0].x, v[1].x, v[2].x, v[3].x, v[4].x, v[5].x, v[6].x, v[7].x,
                        v[8].x, v[9].x, v[10].x, v[11].x, v[12].x, v[13].x, v[14].x, v[15].x};
  const FloatVector tread = v[0];
  for (int32_t angle : {0, 512, 1024, 3000}) {
    SCOPED_TRACE(angle);
    TurnWheelHub(CleanWheelModel, angle);
    const double a = angle * 2.0 * 3.14159265358979 / 4096.0;
    const double hc = 72.0 * std::cos(a), hs = 72.0 * std::sin(a);
    const double corners[4][2] = {{hc - hs, hs + hc}, {-hc - hs, hc - hs}, {hs - hc, -hs - hc}, {hc + hs, hs - hc}};
    for (int face = 0; face < 2; face++)
      for (int c = 0; c < 4; c++) {
        const FloatVector& corner = v[8 + 4 * face + c];
        EXPECT_NEAR(corner.y, corners[c][0], 0.1) << 8 + 4 * face + c;
        EXPECT_NEAR(corner.z, corners[c][1], 0.1) << 8 + 4 * face + c;
        EXPECT_EQ(corner.x, xs[8 + 4 * face + c]);
      }
    EXPECT_EQ(v[0].y, tread.y);  // the tyre stays
  }
  // A wheel of fewer vertices has no hub square to turn.
  Model small = *CleanWheelModel;
  small.vertexCount = 15;
  TurnWheelHub(&small, 0);
  const FloatVector before = v[9];
  TurnWheelHub(&small, 700);
  EXPECT_EQ(v[9].y, before.y);
  EXPECT_EQ(v[9].z, before.z);
}

// Brake lights in place of the tail lights while braking forwards; reversing
// lights backing under power; an indicator turning at town speed.
TEST(PlayerCarLights, FollowTheSpeedTheDriveAndTheSteering) {
  struct LightCase {
    const char* name;
    int32_t speed, torque, steering;
    uint32_t lights;
  };
  const LightCase cases[] = {
      {"standing", 0, 0, 0, PLAYER_LIGHT_TAIL},
      {"braking", 1, -1, 0, PLAYER_LIGHT_BRAKE},
      {"driving", 1, 1, 0, PLAYER_LIGHT_TAIL},
      {"reversing", -1, -1, 0, PLAYER_LIGHT_TAIL | PLAYER_LIGHT_REVERSE},
      {"rolling back", -1, 0, 0, PLAYER_LIGHT_TAIL},
      {"turning right", 1000, 100, 201, PLAYER_LIGHT_TAIL | PLAYER_LIGHT_INDICATE_0},
      {"turning left", 1000, 100, -201, PLAYER_LIGHT_TAIL | PLAYER_LIGHT_INDICATE_1},
      {"steering a little", 1000, 100, 200, PLAYER_LIGHT_TAIL},
      {"turning too fast to signal", 0x4b000, 100, 300, PLAYER_LIGHT_TAIL},
      {"turning while braking", 1000, -1, -300, PLAYER_LIGHT_BRAKE | PLAYER_LIGHT_INDICATE_1},
  };
  for (const LightCase& c : cases) {
    CarState car = {};
    car.forwardSpeed = c.speed;
    car.driveTorque = c.torque;
    car.steering = c.steering;
    EXPECT_EQ(ChoosePlayerLights(car), c.lights) << c.name;
  }
}

// --- the gang car -------------------------------------------------------------------------

// The player in the city's south-west corner; a traffic car far out of its
// sight (the demo city sees every cell of the window round it, and no
// further) drives in its lane towards the player, across the player's way.
struct GangCase {
  const char* name;
  void (*set)(CarAiState& ai, CarState& car, CarState& player, int32_t towards);
  int32_t expected;
};

const GangCase kGangCases[] = {
    {"coming across", [](CarAiState&, CarState&, CarState&, int32_t) {}, 0},
    {"a pursuer", [](CarAiState& ai, CarState&, CarState&, int32_t) { ai.pursuerLink = 1; }, -1},
    {"a police car", [](CarAiState& ai, CarState&, CarState&, int32_t) { ai.modelSlot = POLICE_MODEL_SLOT; }, -1},
    {"parked", [](CarAiState& ai, CarState&, CarState&, int32_t) { ai.state = 1; }, -1},
    {"damaged", [](CarAiState&, CarState& car, CarState&, int32_t) { car.damageTotal = 1; }, -1},
    {"in the player's sight",
     [](CarAiState&, CarState& car, CarState&, int32_t) {
       car.worldPos[0] = -42000;
       car.worldPos[2] = -42000;
     },
     -1},
    {"heading a little off the player's way",
     [](CarAiState&, CarState&, CarState& player, int32_t towards) { player.heading = (towards - 1023) & 0xfff; },
     -1},
    {"heading a quarter off it",
     [](CarAiState&, CarState&, CarState& player, int32_t towards) { player.heading = (towards - 1024) & 0xfff; },
     0},
    {"at the edge of coming towards",
     [](CarAiState&, CarState& car, CarState&, int32_t towards) { car.heading = (towards - 713) & 0xfff; }, 0},
    {"past it", [](CarAiState&, CarState& car, CarState&, int32_t towards) { car.heading = (towards - 714) & 0xfff; },
     -1},
};

TEST_F(CarDrawing, TheGangCarIsTheFirstCarComingAcrossOutOfThePlayersSight) {
  const int32_t towards = ComputeAtan2(-45000 - 15000, -45000 - 15000);  // from the car to the player
  for (const GangCase& c : kGangCases) {
    SCOPED_TRACE(c.name);
    std::memset(CarAiStates, 0, sizeof CarAiStates);
    CarState& player = Cars[PlayerCarIndex];
    player.worldPos[0] = -45000;
    player.worldPos[2] = -45000;
    player.heading = 0;  // north: 1536 off the car's way (south-west)
    CarAiState& ai = CarAiStates[0];
    ai.state = 2;
    ai.modelSlot = 3;
    CarState& car = Cars[1];
    car = player;
    car.damageTotal = 0;
    car.worldPos[0] = 15000;
    car.worldPos[2] = 15000;
    car.heading = towards;
    c.set(ai, car, player, towards);
    EXPECT_EQ(CreateGangCar(), c.expected);
    EXPECT_EQ(ai.missionTarget, c.expected == 0 ? GANG_CAR_MARK : 0);
  }
  // A marked car is the gang car again, wherever it is.
  std::memset(CarAiStates, 0, sizeof CarAiStates);
  CarAiStates[9].missionTarget = GANG_CAR_MARK;
  EXPECT_EQ(CreateGangCar(), 9);
}

}  // namespace
