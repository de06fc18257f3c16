// The camera modes: the chase camera's lag and aim, what a render pass, a
// pause and the director change, the in-car and car-front eyes, the free,
// overhead, flying, tripod and explosion cameras, the range guard, and the
// car slots and car types that come from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera_fixture.h"
#include "support/testing.h"

namespace {

using camera_test::CameraTest;

// A car heading +x at (5000, 60 up, 0); the chase camera already swung round
// behind it.
class ChaseCamera : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    PlaceCar(0, 5000, 60, 0, 1024);
    ChaseCameraYaw = 3072;
  }
};

TEST_F(ChaseCamera, StandsBehindAndAboveItsCarAndLooksAtIt) {
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, 5000.0f - 1280.0f, 0.01f);
  EXPECT_NEAR(CameraPosition.y, -60.0f - 256.0f, 0.01f);
  EXPECT_NEAR(CameraPosition.z, 0.0f, 0.01f);
  EXPECT_EQ(CameraAngles.y, 3072);
  EXPECT_EQ(CameraAngles.z, 0);
  ExpectLooksAt(0);
  EXPECT_EQ(FocalLength, 384.0f);
  EXPECT_EQ(CameraMode, CAMERA_CHASE);
  // The matrix and its transpose go together.
  EXPECT_EQ(CameraMatrixTransposed.m[1], CameraMatrix.m[3]);
}

// The heading lags by an eighth of the way a tick (rounded toward zero), the
// tilt likewise; the orbit angle and the look keys turn the camera round.
TEST_F(ChaseCamera, LagsAnEighthOfTheWayAndTurnsWithTheOrbitAndTheLookOffset) {
  struct Case {
    int32_t yaw_before, car_pitch;
    int32_t yaw_after, pitch_after;
  };
  const Case cases[] = {
      {2048, 0, 2176, 0},        // 1024 to go: 128 of it
      {4072, 0, 3947, 0},        // -1000 to go: -125 of it
      {3072, 100, 3072, 4084},   // the car nose up by 100: the tilt 12 the other way
      {3079, -100 & 0xfff, 3079, 12},  // 7 to go moves nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw_before);
    ChaseCameraYaw = c.yaw_before;
    ChaseCameraPitch = 0;
    Cars[0].pitch = static_cast<int16_t>(c.car_pitch);
    UpdateCamera(0);
    EXPECT_EQ(ChaseCameraYaw, c.yaw_after);
    EXPECT_EQ(ChaseCameraPitch, c.pitch_after);
  }
  // Looking left a quarter turn: the camera swings to the car's side and still looks at it.
  Cars[0].pitch = 0;
  ChaseCameraPitch = 0;
  ChaseCameraYaw = 3072;
  CameraLookTarget = 1024 * 65536;
  UpdateCamera(0);
  EXPECT_EQ(CameraLookOffset, 1024 * 65536);
  EXPECT_NEAR(CameraPosition.x, 5000.0f, 0.1f);
  EXPECT_NEAR(std::fabs(CameraPosition.z), 1280.0f, 0.1f);
  ExpectLooksAt(0);
}

// What each kind of call advances: the tick's call in play; a render pass; a
// tick while paused; a tick while paused with the director driving.
TEST_F(ChaseCamera, OnlyAnAdvancingCallMovesTheLaggingAndEasedValues) {
  struct Case {
    const char* what;
    int32_t pass, paused, director;
    int32_t yaw_after;
    bool look_copied;
    float distance_after;
    float flying_x_after;
  };
  const Case cases[] = {
      {"tick", 0, 0, DIRECTOR_MODE_GAME, 2176, true, 1010.0f, 100.0f},
      {"render pass", 1, 0, DIRECTOR_MODE_GAME, 2048, false, 1010.0f, 0.0f},
      {"paused tick", 0, 1, DIRECTOR_MODE_GAME, 2048, false, 1000.0f, 0.0f},
      {"director", 0, 1, DIRECTOR_MODE_REVIEW_AUTO, 3072, true, 1010.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GamePaused = c.paused;
    DirectorMode = c.director;
    CameraMode = CAMERA_CHASE;
    ChaseCameraYaw = 2048;
    ChaseCameraDistance = 1000.0f;
    CameraLookOffset = 0;
    CameraLookTarget = 7 << 16;
    UpdateCamera(c.pass);
    EXPECT_EQ(ChaseCameraYaw, c.yaw_after);
    EXPECT_EQ(CameraLookOffset, c.look_copied ? 7 << 16 : 0);
    EXPECT_EQ(ChaseCameraDistance, c.distance_after);
    EXPECT_EQ(CameraRenderPass, c.pass);

    // The flying camera eases a tenth of the way to its goal.
    CameraMode = CAMERA_FLYING;
    CameraPosition = {0.0f, -1000.0f, 0.0f, 0.0f};
    CameraGoal[0] = 1000.0f;
    CameraGoal[1] = -500.0f;
    CameraGoal[2] = -2005.0f;
    UpdateCamera(c.pass);
    EXPECT_EQ(CameraPosition.x, c.flying_x_after);
    EXPECT_EQ(CameraPosition.z, c.flying_x_after == 0.0f ? 0.0f : -200.0f);
    // Then its goal height is 512 above the ground under it (height 0 off any map).
    EXPECT_EQ(CameraGoal[1], -512.0f);
    EXPECT_EQ(ChaseCameraDistance, 1280.0f);
  }
}

TEST_F(CameraTest, TheFlyingCameraLooksDownAtItsCar) {
  PlaceCar(3, 2000, 0, 3000, 0);
  CameraTargetCar = 3;
  CameraMode = CAMERA_FLYING;
  CameraPosition = {0.0f, -1500.0f, 0.0f, 0.0f};
  CameraGoal[0] = 0.0f;
  CameraGoal[1] = -1500.0f;
  CameraGoal[2] = 0.0f;
  UpdateCamera(0);
  ExpectLooksAt(3);
  EXPECT_GT(Forward().y, 0.0f);  // down: y grows downwards
}

TEST_F(CameraTest, TheInCarEyeOfEachPlayerCarTypeAndOfOtherCars) {
  // A car heading +x turns its eye point's forward (z) into +x and its side (x) into -z.
  PlaceCar(0, 1000, 50, 2000, 1024);
  PlaceCar(7, 1000, 50, 2000, 1024);
  for (int32_t type = 0; type < IN_CAR_EYE_TYPES; type++) {
    SCOPED_TRACE(type);
    PlayerCarType = type;
    CameraMode = CAMERA_IN_CAR;
    InCarCameraCar = 0;
    UpdateCamera(0);
    const FloatVector& eye = InCarEyeOffsets[type];
    EXPECT_NEAR(CameraPosition.x, 1000.0f + eye.z, 0.01f);
    EXPECT_NEAR(CameraPosition.y, -50.0f + eye.y, 0.01f);
    EXPECT_NEAR(CameraPosition.z, 2000.0f - eye.x, 0.01f);
    EXPECT_EQ(CameraAngles.y, 3072);
    EXPECT_NEAR(Forward().x, 1.0f, 1e-5f);
  }
  EXPECT_EQ(InCarEyeOffsets[16].z, 47.0f);
  PlayerCarType = 0;
  InCarCameraCar = 7;
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, 1000.0f + 150.0f, 0.01f);
  EXPECT_NEAR(CameraPosition.y, -50.0f - 115.0f, 0.01f);
  EXPECT_NEAR(CameraPosition.z, 2000.0f - 5.0f, 0.01f);

  // The car-front camera: the player's car, 350 ahead and 60 below its middle.
  CameraMode = CAMERA_CAR_FRONT;
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, 1350.0f, 0.01f);
  EXPECT_NEAR(CameraPosition.y, 10.0f, 0.01f);
  EXPECT_NEAR(CameraPosition.z, 2000.0f, 0.01f);
}

// The car the cameras follow and the player's car type come from director
// records and scripts: values outside their tables read as car 0 and type 0.
TEST_F(CameraTest, CarSlotsAndCarTypesOutsideTheTablesReadAsZero) {
  PlaceCar(0, 1000, 50, 2000, 1024);
  for (int32_t slot : {-1, 66, 1000000}) {
    SCOPED_TRACE(slot);
    CameraMode = CAMERA_IN_CAR;
    InCarCameraCar = slot;
    UpdateCamera(0);
    EXPECT_NEAR(CameraPosition.x, 1000.0f + InCarEyeOffsets[0].z, 0.01f);
    CameraMode = CAMERA_CHASE;
    CameraTargetCar = slot;
    ChaseCameraYaw = 3072;
    UpdateCamera(0);
    ExpectLooksAt(0);
  }
  CameraMode = CAMERA_IN_CAR;
  InCarCameraCar = 0;
  for (int32_t type : {18, -1}) {
    PlayerCarType = type;
    UpdateCamera(0);
    EXPECT_NEAR(CameraPosition.x, 1000.0f + InCarEyeOffsets[0].z, 0.01f);
  }
  const std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("SetInCarCamera: player car type 18 read as 0"), std::string::npos);
  EXPECT_NE(text.find("SetInCarCamera: player car type -1 read as 0"), std::string::npos);
}

TEST_F(CameraTest, TheFreeCameraMovesByTheArrowKeysAndLooksStraightDown) {
  PlaceCar(0, 100, 40, -300, 0);
  CameraMode = CAMERA_FREE;
  UpdateCamera(0);
  EXPECT_EQ(CameraPosition.x, 100.0f);
  EXPECT_EQ(CameraPosition.y, -40.0f - 42000.0f);
  EXPECT_EQ(CameraPosition.z, -300.0f);
  EXPECT_EQ(CameraAngles.x, 1024);
  EXPECT_EQ(CameraAngles.y, 0);
  EXPECT_NEAR(Forward().y, 1.0f, 1e-6f);
  KeyState[DIK_LEFT] = 0x80;
  KeyState[DIK_UP] = 0x80;
  UpdateCamera(1);  // every call, render passes too
  UpdateCamera(0);
  EXPECT_EQ(FreeCameraOffset[0], -1024);
  EXPECT_EQ(FreeCameraOffset[2], 1024);
  EXPECT_EQ(CameraPosition.x, 100.0f - 1024.0f);
  EXPECT_EQ(CameraPosition.z, -300.0f + 1024.0f);
  KeyState[DIK_LEFT] = KeyState[DIK_UP] = 0;
  KeyState[DIK_RIGHT] = KeyState[DIK_DOWN] = 0x80;
  UpdateCamera(0);
  EXPECT_EQ(FreeCameraOffset[0], -512);
  EXPECT_EQ(FreeCameraOffset[2], 512);
}

TEST_F(CameraTest, TheOverheadCheatLooksDownFromBelowTheDrawDistanceAndLeavesTheFreeCamera) {
  PlaceCar(0, 100, 40, -300, 0);
  CheatOverheadCamera = 1;
  for (float distance : {42000.0f, 20000.0f}) {
    DrawDistance = distance;
    CameraMode = CAMERA_CHASE;
    UpdateCamera(0);
    EXPECT_EQ(CameraPosition.y, -40.0f - std::fmin(distance - 2000.0f, 28672.0f)) << distance;
    EXPECT_EQ(CameraAngles.x, 1024);
    EXPECT_EQ(CameraMode, CAMERA_FREE);
  }
  // Not while the director drives the camera.
  DirectorMode = DIRECTOR_MODE_REVIEW_AUTO;
  CameraMode = CAMERA_CHASE;
  UpdateCamera(0);
  EXPECT_EQ(CameraMode, CAMERA_CHASE);
}

// The watch-car lens grows with the distance to the car with the zoom on.
TEST_F(CameraTest, TheWatchCarCameraLooksAtItsCarWithALensByDistance) {
  struct Case {
    int32_t distance;
    float zoomed;
  };
  const Case cases[] = {{1000, 384.0f}, {1920, 384.0f}, {5000, 1000.0f}, {10560, 2112.0f}, {20000, 2112.0f}};
  CameraMode = CAMERA_WATCH_CAR;
  TripodPosition[0] = TripodPosition[2] = 0.0f;
  TripodPosition[1] = -100.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    PlaceCar(0, c.distance, 100, 0, 0);
    TripodZoom = 1;
    UpdateCamera(0);
    EXPECT_EQ(FocalLength, c.zoomed);
    EXPECT_EQ(CameraPosition.x, 0.0f);
    EXPECT_EQ(CameraPosition.y, -100.0f);
    ExpectLooksAt(0);
    TripodZoom = 0;
    UpdateCamera(0);
    EXPECT_EQ(FocalLength, 384.0f);
  }
  // From above and to the side the camera looks down at the car; its tilt
  // takes the whole distance for the level one, so it looks a little over it.
  PlaceCar(0, 3000, 0, 4000, 0);
  TripodPosition[1] = -2500.0f;
  UpdateCamera(0);
  ExpectLooksAt(0, 0.05f);
  EXPECT_GT(Forward().y, 0.3f);
}

TEST_F(CameraTest, TheStaticCameraKeepsItsAnglesWithItsOwnZoomLens) {
  CameraMode = CAMERA_STATIC;
  TripodPosition[0] = 500.0f;
  TripodPosition[1] = -700.0f;
  TripodPosition[2] = 900.0f;
  TripodAngles = {100, 2000, 30};
  UpdateCamera(0);
  EXPECT_EQ(CameraPosition.x, 500.0f);
  EXPECT_EQ(CameraAngles.x, 100);
  EXPECT_EQ(CameraAngles.y, 2000);
  EXPECT_EQ(CameraAngles.z, 30);
  EXPECT_EQ(FocalLength, 384.0f);
  TripodZoom = 1;
  UpdateCamera(0);
  EXPECT_EQ(FocalLength, 1152.0f);
}

// The explosion camera backs off toward 3000 units from the point; right over
// the point it has no line to back off along and stays.
TEST_F(CameraTest, TheExplosionCameraBacksOffAlongItsLineAndStaysOverThePoint) {
  CameraMode = CAMERA_EXPLOSION;
  ExplosionPoint[0] = 0.0f;
  ExplosionPoint[1] = -500.0f;
  ExplosionPoint[2] = 0.0f;
  ExplosionCameraAngles = {40, 1000, 0};
  PlaceCar(0, 0, 0, 0, 0);
  CameraPosition = {1000.0f, -700.0f, 0.0f, 0.0f};
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, 1100.0f, 0.01f);  // (3000 - 1000) / 20000 of its offset
  EXPECT_NEAR(CameraPosition.y, -720.0f, 0.01f);
  EXPECT_EQ(CameraAngles.x, 40);
  EXPECT_EQ(CameraAngles.y, 1000);

  CameraPosition = {0.0f, -800.0f, 0.0f, 0.0f};
  UpdateCamera(0);
  EXPECT_EQ(CameraPosition.x, 0.0f);
  EXPECT_EQ(CameraPosition.y, -800.0f);
  EXPECT_EQ(CameraPosition.z, 0.0f);
  EXPECT_FALSE(std::isnan(CameraMatrix.m[0]));

  // Paused with no director it stands still.
  GamePaused = 1;
  CameraPosition = {1000.0f, -700.0f, 0.0f, 0.0f};
  UpdateCamera(0);
  EXPECT_EQ(CameraPosition.x, 1000.0f);
  GamePaused = 0;

  // The young explosion shakes only the drawn view, by at most its step.
  ExplosionAge = 0;
  for (int i = 0; i < 50; i++) {
    UpdateCamera(0);
    EXPECT_EQ(CameraAngles.x, 40);
    EXPECT_EQ(CameraAngles.y, 1000);
    UpdateCamera(1);
    EXPECT_LE(std::abs(CameraAngles.x - 40), 24);
    EXPECT_LE(std::abs(CameraAngles.y - 1000), 24);
  }
}

// 45000 units in the ground plane is 2024999936 squared as a float: a camera
// exactly there stays, one unit further snaps back behind the player.
TEST_F(CameraTest, TheRangeGuardSendsAFarCameraBackBehindThePlayer) {
  PlaceCar(0, 1000, 0, -2000, 0);
  for (int32_t beyond : {0, 1}) {
    SCOPED_TRACE(beyond);
    CameraMode = CAMERA_STATIC;
    TripodPosition[0] = 1000.0f + 45000.0f + static_cast<float>(beyond);
    TripodPosition[2] = -2000.0f;
    ChaseCameraAngle = 100;
    CameraGoal[1] = -999.0f;
    ChaseCameraDistance = 500.0f;
    UpdateCamera(0);
    EXPECT_EQ(CameraMode, beyond ? CAMERA_CHASE : CAMERA_STATIC);
    EXPECT_EQ(ChaseCameraAngle, beyond ? 2048 : 100);
    EXPECT_EQ(CameraGoal[1], beyond ? -256.0f : -999.0f);
    EXPECT_EQ(ChaseCameraDistance, beyond ? 1280.0f : 510.0f);
  }
}

TEST_F(CameraTest, CutScenesTrainingAndUnknownModesTakeTheCamera) {
  PlaceCar(0, 0, 0, 0, 0);
  PlaceCar(65, 3000, 0, 0, 1024);
  CutSceneActive = 1;
  CameraMode = CAMERA_CHASE;
  CameraPosition = {10.0f, -300.0f, 20.0f, 0.0f};
  UpdateCamera(0);
  EXPECT_EQ(CameraMode, CAMERA_CUT_SCENE);
  CutSceneActive = 0;

  // The training course's first mode chases the ghost car.
  TrainingRun = 1;
  TrainingModeNumber = 0;
  CameraMode = CAMERA_IN_CAR;
  ChaseCameraYaw = 3072;
  UpdateCamera(0);
  ExpectLooksAt(65);
  EXPECT_NEAR(CameraPosition.x, 3000.0f - 1280.0f, 0.01f);
  TrainingModeNumber = 2;
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, InCarEyeOffsets[0].x, 0.01f);  // its own mode again
  TrainingRun = 0;

  // A mode without a handler leaves the camera where it is.
  CameraMode = 3;
  CameraPosition = {10.0f, -300.0f, 20.0f, 0.0f};
  CameraAngles = {1, 2, 3};
  UpdateCamera(0);
  EXPECT_EQ(CameraPosition.x, 10.0f);
  EXPECT_EQ(CameraAngles.y, 2);
  EXPECT_EQ(CameraMode, 3);
}

TEST_F(CameraTest, ResetPutsEveryValueBack) {
  CameraMode = CAMERA_WATCH_CAR;
  CameraTargetCar = 9;
  InCarCameraCar = 4;
  ChaseCameraAngle = ChaseCameraYaw = ChaseCameraPitch = 77;
  ChaseCameraDistance = ChaseCameraMaxDistance = ChaseCameraDistanceStep = 3.0f;
  CameraGoal[0] = CameraGoal[1] = CameraGoal[2] = 5.0f;
  TripodZoom = 1;
  FreeCameraOffset[1] = 9;
  CutSceneStartHeight = CutSceneDropHeight = 0;
  ResetCamera();
  EXPECT_EQ(CameraMode, CAMERA_CHASE);
  EXPECT_EQ(CameraTargetCar, 0);
  EXPECT_EQ(InCarCameraCar, 0);
  EXPECT_EQ(ChaseCameraAngle, 2048);
  EXPECT_EQ(ChaseCameraYaw, 2048);
  EXPECT_EQ(ChaseCameraPitch, 0);
  EXPECT_EQ(ChaseCameraDistance, 1280.0f);
  EXPECT_EQ(ChaseCameraMaxDistance, 1280.0f);
  EXPECT_EQ(ChaseCameraDistanceStep, 10.0f);
  EXPECT_EQ(CameraGoal[0], -45.0f);
  EXPECT_EQ(CameraGoal[1], -256.0f);
  EXPECT_EQ(CameraGoal[2], -160.0f);
  EXPECT_EQ(TripodZoom, 0);
  EXPECT_EQ(FreeCameraOffset[0], 0);
  EXPECT_EQ(FreeCameraOffset[1], 42000);
  EXPECT_EQ(FreeCameraOffset[2], 0);
  EXPECT_EQ(CutSceneStartHeight, -1024);
  EXPECT_EQ(CutSceneDropHeight, 824);
}

}  // namespace
